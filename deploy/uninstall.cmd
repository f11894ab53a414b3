@echo off
rem Removes the logon task install.cmd registered and gives the folders back
rem the rights they inherit. Run it as administrator with the same letters:
rem uninstall.cmd C D E
setlocal
if "%~1"=="" (
  echo usage: uninstall.cmd DRIVE [DRIVE ...]   for example: uninstall.cmd C D E
  exit /b 2
)
set result=0
schtasks /delete /tn Quorvel /f
if errorlevel 1 (
  echo schtasks could not delete the task Quorvel: it is not registered, or this prompt is not elevated.
  set result=1
)
call :unlock C:\Cafe
call :unlock C:\Fendragate
:next_drive
if "%~1"=="" goto done
set "drive=%~1"
call :unlock %drive:~0,1%:\mystream
shift
goto next_drive
:done
exit /b %result%

rem The folder and everything in it inherit their rights again; nothing is deleted.
:unlock
if not exist "%~1" exit /b 0
icacls "%~1" /reset /T /C /L /Q
exit /b 0
