@echo off
rem quorvel.exe through every outcome that needs no set-up, in a fresh
rem folder: the usage banner (1), a link made (0), OrgLink missing (2),
rem NewLink taken (3), two drives (4) and a refused link (99). Each run's
rem exit code, its whole report and the files it leaves are checked.
rem
rem   smoke.cmd PATH\quorvel.exe
rem
rem The same file runs on Windows (cmd /c) and under Wine (wine cmd /c),
rem so it uses only what Wine's cmd does as Windows does: no fc or findstr,
rem no || after a program. A report is checked by its size against the
rem expected text and by its outcome line.
setlocal EnableExtensions
if "%~1"=="" (
  echo usage: smoke.cmd PATH\quorvel.exe
  exit /b 2
)
set "tool=%~f1"
if not exist "%tool%" (
  echo smoke: no %tool%
  exit /b 2
)
:pick
set "work=%TEMP%\quorvel-smoke-%RANDOM%%RANDOM%"
if exist "%work%" goto pick
rem Wine's mkdir leaves ERRORLEVEL as it was: look for the folder instead.
mkdir "%work%"
if not exist "%work%\" exit /b 2
pushd "%work%"
set failures=0
echo data>a.txt
echo bee>b.txt
mkdir sub

rem -- no argument: the usage banner, status 1
"%tool%" >out.txt
call :check %ERRORLEVEL% 1 usage "by mirelane"
echo.>exp.txt
echo Create HardLink File.>>exp.txt
echo  ex.^>quorvel OrgLink [CreateLink]>>exp.txt
echo.>>exp.txt
echo by mirelane>>exp.txt
call :same usage

rem -- a link made, status 0; a change through one name shows through the other
"%tool%" a.txt >out.txt
call :check %ERRORLEVEL% 0 created "create... ok."
call :names a.txt a_HardLink1.txt
echo create... ok.>>exp.txt
call :same created
echo more>>a.txt
find "more" a_HardLink1.txt >nul
if errorlevel 1 call :fail created "a_HardLink1.txt is not a second name of a.txt"

rem -- OrgLink missing, status 2, nothing made
"%tool%" missing.txt >out.txt
call :check %ERRORLEVEL% 2 missing "ng. OrgLink not Found."
call :names missing.txt missing_HardLink1.txt
echo ng. OrgLink not Found.>>exp.txt
call :same missing
if exist missing_HardLink1.txt call :fail missing "missing_HardLink1.txt was made"

rem -- NewLink taken, status 3, left as it was
"%tool%" a.txt b.txt >out.txt
call :check %ERRORLEVEL% 3 exists "ng. NewLink Exists."
call :names a.txt b.txt
echo ng. NewLink Exists.>>exp.txt
call :same exists
find "bee" b.txt >nul
if errorlevel 1 call :fail exists "b.txt was changed"

rem -- two drives, status 4: the drive parts as typed
"%tool%" C:\x.txt D:\y.txt >out.txt
call :check %ERRORLEVEL% 4 drives """C:"" != ""D:"""
echo org: C:\x.txt>exp.txt
echo new: D:\y.txt>>exp.txt
echo.>>exp.txt
echo "C:" != "D:">>exp.txt
call :same drives

rem -- NewLink an existing folder: the system refuses, status 99
"%tool%" a.txt sub >out.txt
call :check %ERRORLEVEL% 99 refused "create... ng."
call :names a.txt sub
echo create... ng.>>exp.txt
call :same refused
if not exist sub\ call :fail refused "sub is no longer a folder"

popd
rmdir /s /q "%work%"
if not "%failures%"=="0" (
  echo smoke: %failures% failed
  exit /b 1
)
echo smoke: every outcome as expected
exit /b 0

rem :check STATUS EXPECTED CASE FIND-STRING  (the string quoted for find)
:check
if not "%~1"=="%~2" call :fail %3 "exit code %~1, expected %~2"
find %4 out.txt >nul
if errorlevel 1 call :fail %3 "no line %~4 in the report"
goto :eof

rem :names ORG NEW  starts exp.txt with the name block of a relative run
:names
echo org: %CD%\%~1>exp.txt
echo new: %CD%\%~2>>exp.txt
echo.>>exp.txt
goto :eof

rem :same CASE  the report has the expected size
:same
for %%F in (out.txt) do set out_size=%%~zF
for %%F in (exp.txt) do set exp_size=%%~zF
if not "%out_size%"=="%exp_size%" call :fail %1 "report of %out_size% bytes, expected %exp_size%"
goto :eof

:fail
echo FAIL %~1: %~2
set /a failures+=1
goto :eof
