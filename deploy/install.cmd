@echo off
rem Locks the folders Quorvel trusts, then registers the logon task of Quorvel.xml.
rem Run it from a command prompt started as administrator, with the letters
rem of every fixed drive:  install.cmd C D E
setlocal
if "%~1"=="" (
  echo usage: install.cmd DRIVE [DRIVE ...]   for example: install.cmd C D E
  exit /b 2
)
if not exist "C:\Cafe\Quorvel.exe" (
  echo C:\Cafe\Quorvel.exe is missing: copy Quorvel.exe there first.
  exit /b 1
)
call :lock C:\Cafe
if errorlevel 1 exit /b 1
call :lock C:\Fendragate
if errorlevel 1 exit /b 1
:next_drive
if "%~1"=="" goto register
set "drive=%~1"
call :lock %drive:~0,1%:\mystream
if errorlevel 1 exit /b 1
shift
goto next_drive
:register
schtasks /create /tn Quorvel /xml "%~dp0Quorvel.xml" /f
if errorlevel 1 (
  echo schtasks could not register the task Quorvel.
  exit /b 1
)
echo Quorvel is installed.
exit /b 0

rem Makes the folder if needed; then only Administrators and SYSTEM may change it.
:lock
if exist "%~1" if not exist "%~1\*" (
  echo %~1 is a file, not a folder: remove it and run install.cmd again.
  exit /b 1
)
if not exist "%~1" mkdir "%~1"
if not exist "%~1\*" (
  echo could not make the folder %~1
  exit /b 1
)
icacls "%~1" /setowner *S-1-5-32-544 /T /C /L /Q
icacls "%~1" /inheritance:r /grant:r "*S-1-5-32-544:(OI)(CI)F" "*S-1-5-18:(OI)(CI)F" "*S-1-5-32-545:(OI)(CI)RX"
if errorlevel 1 (
  echo icacls could not set the rights of %~1
  exit /b 1
)
icacls "%~1\*" /reset /T /C /L /Q >nul 2>&1
exit /b 0
