#!/bin/sh
# check_imports.sh OBJDUMP PROGRAM.exe: the program imports only DLLs that ship
# with every Windows (the C and C++ run-times and the threads are linked in).
set -eu
objdump=$1 exe=$2
allowed='GDI32.dll KERNEL32.dll MSACM32.dll msvcrt.dll OPENGL32.dll USER32.dll WINMM.dll'
imports=$("$objdump" -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort -u)
[ -n "$imports" ] || { echo "FAIL: no import table in $exe" >&2; exit 1; }
status=0
for dll in $imports; do
  case " $allowed " in
    *" $dll "*) echo "imports $dll" ;;
    *) echo "FAIL: $exe imports $dll, which Windows does not ship" >&2; status=1 ;;
  esac
done
exit $status
