#!/usr/bin/env bash
# Checks that a Windows executable imports only what Wine's own DLLs export,
# so a test run under Wine cannot fail to load (or a missing entry point be
# hidden behind a loader error). Every DLL named in the import table must be
# one of the prefix's system DLLs and export every name imported from it.
# Functions Wine lacks must instead be resolved at run time.
#   check-wine-imports.sh EXE        (DLLs from $WINEPREFIX, else Wine's own folder)
set -euo pipefail
exe=${1:?usage: check-wine-imports.sh EXE}
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}

dll_dir=
for candidate in "${WINEPREFIX:-}/drive_c/windows/system32" \
                 /usr/lib/x86_64-linux-gnu/wine/x86_64-windows /usr/lib/wine/x86_64-windows; do
  if [ -d "$candidate" ] && [ -f "$candidate/kernel32.dll" ]; then dll_dir=$candidate; break; fi
done
[ -n "$dll_dir" ] || { echo "no Wine system folder found" >&2; exit 1; }

# "DLL<TAB>name" per imported function; an import by ordinal prints "#N".
imports=$("$objdump" -p "$exe" | awk '
  /^\tDLL Name: / { dll = tolower($3); next }
  /^\tvma:/ { next }
  dll != "" && /^\t[0-9a-f]+\t/ {
    if (NF >= 3) print dll "\t" $3; else print dll "\t#" $2
    next
  }
  /^$/ { }
')
[ -n "$imports" ] || { echo "no import table read from $exe" >&2; exit 1; }

# Exported names of one DLL of the prefix, one a line.
exports_of() {
  "$objdump" -p "$1" | awk '
    /^\[Ordinal\/Name Pointer\] Table/ { on = 1; next }
    on && /^\t\[ *[0-9]+\] / { print $NF; next }
    on && !/^\t/ { on = 0 }'
}

missing=0
checked=0
for dll in $(printf '%s\n' "$imports" | cut -f1 | sort -u); do
  file=$(find "$dll_dir" -maxdepth 1 -iname "$dll" -print -quit)
  if [ -n "$file" ]; then
    exported=$(exports_of "$file" | sort -u)
  elif [[ $dll == api-ms-* || $dll == ext-ms-* ]]; then
    # API sets have no file of their own: Wine maps them to these DLLs.
    exported=$(for host in kernelbase ntdll ucrtbase combase advapi32 sechost user32 shcore; do
      [ -f "$dll_dir/$host.dll" ] && exports_of "$dll_dir/$host.dll"
    done | sort -u)
  else
    echo "MISSING DLL: $dll is not in $dll_dir"
    missing=$((missing + 1))
    continue
  fi
  while IFS= read -r name; do
    checked=$((checked + 1))
    if [[ $name == \#* ]]; then
      echo "ORDINAL IMPORT: $dll $name (cannot be checked by name)"
      missing=$((missing + 1))
    elif ! grep -qxF -- "$name" <<<"$exported"; then
      echo "MISSING EXPORT: $dll!$name"
      missing=$((missing + 1))
    fi
  done < <(printf '%s\n' "$imports" | awk -F'\t' -v d="$dll" '$1 == d { print $2 }')
done

echo "checked $checked imports of $(basename "$exe") against $dll_dir: $missing missing"
[ "$missing" -eq 0 ]
