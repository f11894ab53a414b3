@echo off
rem Removes the logon task install.cmd registered and undoes what install.cmd
rem recorded in C:\Cafe\Quorvel.install: a folder it made goes again if it is
rem empty, and a folder it found gets back the rights it had. Nothing else is
rem deleted. Run it as administrator, with no arguments:  uninstall.cmd
setlocal
if not "%~1"=="" (
  echo usage: uninstall.cmd   with no drive letters: it undoes what install.cmd recorded
  exit /b 2
)
set result=0
schtasks /delete /tn Quorvel /f
if errorlevel 1 (
  echo schtasks could not delete the task Quorvel: it is not registered, or this prompt is not elevated.
  set result=1
)
set "record=C:\Cafe\Quorvel.install"
if not exist "%record%\*" (
  echo %record% is missing: no install is recorded, so no folder or right is changed.
  exit /b %result%
)
pushd "%record%"
for %%f in (*.kept) do call :give_back "%%~ff"
for %%f in (*.made) do call :take_back "%%~ff"
del /q *.made *.kept *.acl >nul 2>&1
popd
rd "%record%"
if exist "%record%\*" (
  echo could not remove %record%
  set result=1
)
exit /b %result%

rem The folder of a note, or nothing when it is gone meanwhile.
:read_note
set folder=
set /p folder=<"%~1"
if defined folder if not exist "%folder%\*" set folder=
exit /b 0

rem A folder install found gets back the rights it had then, and everything
rem in it that was there then too; without saved rights it inherits again.
:give_back
call :read_note "%~1"
if not defined folder exit /b 0
for %%p in ("%folder%") do set "parent=%%~dpp."
rem An entry saved then and gone since is named by icacls, and passed over.
if exist "%~dpn1.acl" (
  icacls "%parent%" /restore "%~dpn1.acl" /C /L /Q
) else (
  icacls "%folder%" /reset /T /C /L /Q
)
exit /b 0

rem A folder install made goes again when it is empty; one that holds
rem anything now stays, inheriting its rights again.
:take_back
call :read_note "%~1"
if not defined folder exit /b 0
rd "%folder%" >nul 2>&1
if not exist "%folder%\*" exit /b 0
echo %folder% is not empty: it stays, with the rights it inherits.
icacls "%folder%" /reset /T /C /L /Q
exit /b 0
