// The machine part: the Steam root the run will find and the candidates
// it passes over, every drive, the fixed path, who may change the folders
// the run trusts, the executable's folder and the settings file.
#pragma once

#include "check/check_state.h"

// Finds the Steam root with the run's own discovery, and holds its
// steamapps, common and config as the run holds them, for the parts
// after it.
void FindTheSteamRoot(CheckState* state);

// The Steam root and its folders, each drive, the fixed path, the
// folders' rights, and whether Quorvel.exe is next to the check.
void CheckMachine(CheckState* state);

// The game-ID list the next run will have, into state->run: read as the
// run reads it, or the default text's when the run is to create the file.
void ReadTheGameIdList(CheckState* state);

// The settings file: its encoding, the game-ID list as the run reads it,
// and listed IDs no game folder has. Comes after the games part.
void CheckSettings(CheckState* state);
