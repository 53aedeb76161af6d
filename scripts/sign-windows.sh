#!/usr/bin/env bash
# Signs one Windows executable (or DLL, or installer) in place with
# osslsigncode, when a certificate is given:
#   SORVANE_SIGN_PKCS12     the certificate and its key, a PKCS#12 (.pfx) file
#   SORVANE_SIGN_PASSWORD   its password (optional)
#   SORVANE_SIGN_TIMESTAMP  a timestamp server's URL (optional; without one the
#                           signature holds only while the certificate is valid)
# Without SORVANE_SIGN_PKCS12 it signs nothing and says so. Used by
# scripts/package-windows.sh through CPack.
#
#   scripts/sign-windows.sh FILE
set -euo pipefail

file=${1:?usage: sign-windows.sh FILE}
if [ -z "${SORVANE_SIGN_PKCS12:-}" ]; then
    echo "sign-windows: no certificate (SORVANE_SIGN_PKCS12): $file is not signed" >&2
    exit 0
fi
if ! command -v osslsigncode >/dev/null 2>&1; then
    echo "sign-windows: osslsigncode is missing (apt-get install osslsigncode)" >&2
    exit 1
fi
args=(sign -pkcs12 "$SORVANE_SIGN_PKCS12" -n "Sorvane" -h sha256)
if [ -n "${SORVANE_SIGN_PASSWORD:-}" ]; then
    # Through a file, so that the password shows in no process list.
    pass_file=$(mktemp)
    trap 'rm -f "$pass_file"' EXIT
    printf '%s' "$SORVANE_SIGN_PASSWORD" >"$pass_file"
    args+=(-readpass "$pass_file")
fi
if [ -n "${SORVANE_SIGN_TIMESTAMP:-}" ]; then
    args+=(-ts "$SORVANE_SIGN_TIMESTAMP")
fi
# osslsigncode writes a new file; the signed copy replaces the original only
# when signing worked.
signed="$file.signed"
rm -f "$signed"
osslsigncode "${args[@]}" -in "$file" -out "$signed" >/dev/null
mv -f "$signed" "$file"
echo "sign-windows: signed $file" >&2
