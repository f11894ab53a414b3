@echo off
rem Locks the folders Quorvel trusts, then registers the logon task of Quorvel.xml.
rem Run it from a command prompt started as administrator, with no arguments:
rem   install.cmd
rem It finds every fixed drive itself, C: included, and locks X:\mystream on
rem each, making the folder where it is missing; sticks, discs and network
rem drives are left alone. Before it changes anything it records in
rem C:\Cafe\Quorvel.install which folders it makes and the rights of those it
rem finds, so that uninstall.cmd can undo exactly that.
rem Then run C:\Cafe\QuorvelCheck.exe the way the task runs Quorvel (as
rem administrator) and read the top of the report QuorvelCheck.txt it opens.
setlocal
if not "%~1"=="" (
  echo usage: install.cmd   with no drive letters: it finds the fixed drives itself
  exit /b 2
)
if not exist "C:\Cafe\Quorvel.exe" (
  echo C:\Cafe\Quorvel.exe is missing: copy Quorvel.exe there first.
  exit /b 1
)
call :fixed_drives
if errorlevel 1 exit /b 1
set "record=C:\Cafe\Quorvel.install"
if not exist "%record%\*" mkdir "%record%"
if not exist "%record%\*" (
  echo could not make the folder %record%
  exit /b 1
)
call :lock C:\Cafe
if errorlevel 1 exit /b 1
call :lock C:\Fendragate
if errorlevel 1 exit /b 1
rem No exit inside a loop: Wine's cmd would go on with the loop first.
set failed=
for %%d in (%drives%) do if not defined failed call :lock_store %%d
if defined failed exit /b 1
schtasks /create /tn Quorvel /xml "%~dp0Quorvel.xml" /f
if errorlevel 1 (
  echo schtasks could not register the task Quorvel.
  exit /b 1
)
echo Quorvel is installed.
exit /b 0

rem The fixed drives as "C: D: ..." in drives. wmic tells them where it is,
rem PowerShell where it is not (Windows 11 24H2 and later). Drive type 3 is
rem a fixed disk; removable drives (2), network drives (4) and CD/DVD
rem drives (5) are left out. The PowerShell command is given encoded, so
rem that cmd reads none of its characters; it is
rem   foreach ($d in [IO.DriveInfo]::GetDrives()) {
rem     if ([int]$d.DriveType -eq 3) { $d.Name.Substring(0, 2) } }
:fixed_drives
set drives=
for /f "tokens=1,2" %%a in ('wmic logicaldisk get DeviceID^,DriveType 2^>nul') do (
  if "%%b"=="3" call :add_drive %%a
)
if defined drives goto check_drives
set "list=ZgBvAHIAZQBhAGMAaAAgACgAJABkACAAaQBuACAAWwBJAE8ALgBEAHIAaQB2AGUASQBuAGYAbwBdADoAOgBHAGUAdABEAHIAaQB2AGUAcwAoACkAKQAgAHsAIABpAGYAIAAoAFsAaQBuAHQAXQAkAGQALgBEAHIAaQB2AGUAVAB5AHAAZQAgAC0AZQBxACAAMwApACAAewAgACQAZAAuAE4AYQBtAGUALgBTAHUAYgBzAHQAcgBpAG4AZwAoADAALAAgADIAKQAgAH0AIAB9AA=="
for /f %%a in ('powershell -NoProfile -NonInteractive -EncodedCommand %list% 2^>nul') do (
  call :add_drive %%a
)
:check_drives
set system_drive=
for %%d in (%drives%) do if /i "%%d"=="C:" set system_drive=C:
if not defined system_drive (
  echo could not find the fixed drives: neither wmic nor PowerShell listed C:.
  exit /b 1
)
exit /b 0

rem Takes one listed drive, "X:"; anything else a tool printed is passed over.
:add_drive
set "drive=%~1"
if not "%drive:~1%"==":" exit /b 0
set "drives=%drives% %drive%"
exit /b 0

rem The store folder X:\mystream of the drive "X:"; failed is set when it
rem could not be locked.
:lock_store
call :lock %~1\mystream
if errorlevel 1 set failed=1
exit /b 0

rem Makes the folder if needed; then only Administrators and SYSTEM may change it.
:lock
if exist "%~1" if not exist "%~1\*" (
  echo %~1 is a file, not a folder: remove it and run install.cmd again.
  exit /b 1
)
call :record %~1
if errorlevel 1 exit /b 1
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

rem Notes the folder before it is changed, once: X-name.made holds the path
rem of a folder install makes; X-name.kept that of one it found, whose rights
rem X-name.acl holds. A folder noted by an earlier install keeps its note.
:record
set "drive=%~d1"
set "note=%record%\%drive:~0,1%-%~nx1"
if exist "%note%.made" exit /b 0
if exist "%note%.kept" exit /b 0
if exist "%~1\*" goto record_rights
> "%note%.made" echo %~1
if not exist "%note%.made" goto record_failed
exit /b 0
:record_rights
icacls "%~1" /save "%note%.acl" /T /C /L /Q >nul
if errorlevel 1 if not exist "%note%.acl" (
  echo icacls could not save the rights of %~1
  exit /b 1
)
> "%note%.kept" echo %~1
if not exist "%note%.kept" goto record_failed
exit /b 0
:record_failed
echo could not write the record %note%
exit /b 1
