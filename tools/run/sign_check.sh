#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The release signed as a distributor would sign it, with a throwaway certificate and keys made
# here: the release built in build/release (by reproducible.sh) is built again with them, and
# each program must verify against the certificate with a SHA-1 and a nested SHA-256 signature,
# and, less its signature, be the unsigned program byte for byte; BUILDINFO.txt must name the
# signing tools and RELEASE.txt the keys; SHA256SUMS must verify with both its signatures, and a
# changed copy of it with neither; a time-stamp server that does not answer stops the release.
# build/release/dist is the unsigned release again at the end.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

release=$BUILD/release
work=$BUILD/sign-check
[ -f "$release/dist/SHA256SUMS" ] || { say "no release in $release to sign: run reproducible.sh"; exit 1; }
rm -rf "$work"
mkdir -p "$work/keys"
cp -r "$release/dist" "$work/unsigned"
restore_unsigned() { rm -rf "$release/dist" && cp -r "$work/unsigned" "$release/dist"; }
on_exit restore_unsigned

keys=$work/keys
# A code-signing certificate of its own, its key locked by a password in a file.
printf 'station test password\n' >"$keys/password"
openssl req -x509 -newkey rsa:2048 -noenc -keyout "$keys/open-key.pem" -out "$keys/cert.pem" \
  -days 2 -subj "/CN=Vantic and Ostrel test signer" -addext extendedKeyUsage=codeSigning 2>/dev/null
openssl pkey -in "$keys/open-key.pem" -aes256 -passout "file:$keys/password" -out "$keys/key.pem"
export GNUPGHOME=$keys/gnupg
mkdir -m 700 "$GNUPGHOME"
gpg --batch --quiet --passphrase '' \
  --quick-generate-key 'Vantic and Ostrel test signer <release-test@station.invalid>' ed25519 sign 2d \
  2>/dev/null
fingerprint=$(gpg --batch --with-colons --list-keys 2>/dev/null | awk -F: '$1 == "fpr" { print $10; exit }')
on_exit gpgconf --kill all
minisign -G -W -p "$keys/minisign.pub" -s "$keys/minisign.key" >/dev/null

"$HERE/release.sh" "$ROOT" "$release" --sign-cert "$keys/cert.pem" --sign-key "$keys/key.pem" \
  --sign-pass-file "$keys/password" --gpg-key "$fingerprint" --minisign-key "$keys/minisign.key"
cp -r "$release/dist" "$work/signed"
signed=$work/signed unsigned=$work/unsigned

failures=0
fail() { say "$*"; failures=$((failures + 1)); }

for zip in "$unsigned"/*.zip; do
  name=$(basename "$zip" .zip)
  [ -f "$signed/$name.zip" ] || { fail "the signed release has no $name.zip"; continue; }
  unzip -q "$zip" -d "$work/open-unsigned"
  unzip -q "$signed/$name.zip" -d "$work/open-signed"
  for file in "$work/open-unsigned/$name"/*; do
    base=$(basename "$file")
    mine=$work/open-signed/$name/$base
    case $base in
      *.exe)
        if ! osslsigncode verify -CAfile "$keys/cert.pem" -in "$mine" >"$work/verify-$name-$base.txt" 2>&1; then
          fail "$name/$base does not verify: $(tail -n 5 "$work/verify-$name-$base.txt")"
        fi
        # A SHA-1 signature for Vista and 7, and nested in it a SHA-256 one, both verified.
        digests=$(sed -n 's/^Message digest algorithm  *: *\([A-Z0-9]*\).*/\1/p' \
                    "$work/verify-$name-$base.txt" | tr '\n' ' ')
        [ "$digests" = "SHA1 SHA256 " ] && grep -q '^Signature Index: 1' "$work/verify-$name-$base.txt" &&
          grep -qx 'Number of verified signatures: 2' "$work/verify-$name-$base.txt" ||
          fail "$name/$base is not signed with SHA-1 and a nested SHA-256 signature, both verified (digests: $digests)"
        osslsigncode remove-signature -in "$mine" -out "$work/removed.exe" >/dev/null
        cmp -s "$work/removed.exe" "$file" ||
          fail "$name/$base less its signature is not the unsigned program"
        rm -f "$work/removed.exe" ;;
      *) cmp -s "$mine" "$file" || fail "$name/$base differs between the signed and unsigned release" ;;
    esac
  done
done

(cd "$signed" && sha256sum --quiet -c SHA256SUMS) || fail "the signed release's SHA256SUMS does not hold"
gpg --batch --quiet --verify "$signed/SHA256SUMS.asc" "$signed/SHA256SUMS" 2>/dev/null ||
  fail "SHA256SUMS.asc does not verify"
minisign -V -q -p "$keys/minisign.pub" -m "$signed/SHA256SUMS" -x "$signed/SHA256SUMS.minisig" ||
  fail "SHA256SUMS.minisig does not verify"
# A signature that held for any text would prove nothing.
sed 's/^\(.\)/0/' "$signed/SHA256SUMS" >"$work/changed"
if gpg --batch --quiet --verify "$signed/SHA256SUMS.asc" "$work/changed" 2>/dev/null; then
  fail "SHA256SUMS.asc verifies a changed SHA256SUMS"
fi
if minisign -V -q -p "$keys/minisign.pub" -m "$work/changed" -x "$signed/SHA256SUMS.minisig" 2>/dev/null; then
  fail "SHA256SUMS.minisig verifies a changed SHA256SUMS"
fi
# A time-stamp server that cannot be reached stops the release rather than leave the programs
# without the countersignature asked for (no server can be reached from here to see one work).
if "$HERE/release.sh" "$ROOT" "$release" --sign-cert "$keys/cert.pem" --sign-key "$keys/key.pem" \
     --sign-pass-file "$keys/password" --timestamp http://127.0.0.1:9/ >/dev/null 2>"$work/stamp.txt" ||
   ! grep -q 'timestamping failed' "$work/stamp.txt"; then
  fail "a release with an unreachable time-stamp server did not stop: $(tail -n 3 "$work/stamp.txt")"
fi
# BUILDINFO.txt names the signing tools and their versions; RELEASE.txt, the text published
# with the release, the certificate's, the GnuPG key's fingerprint and the minisign key's ID.
for package in osslsigncode gnupg minisign; do
  grep -Eq "^  $package +$(dpkg-query -W -f='${Version}' "$package" | sed 's/[.+]/\\&/g')\$" "$signed/BUILDINFO.txt" ||
    fail "BUILDINFO.txt does not name $package and its version among the signing tools"
done
cert_fingerprint=$(openssl x509 -in "$keys/cert.pem" -noout -fingerprint -sha256 | sed 's/.*=//')
minisign_id=$(head -n 1 "$keys/minisign.pub" | awk '{ print $NF }')
for key in "$cert_fingerprint" "$fingerprint" "$minisign_id"; do
  grep -qxF "  $key" "$signed/RELEASE.txt" || fail "RELEASE.txt does not name the key $key"
done
"$HERE/release_check.sh" "$signed" || fail "the signed release's programs lost what release_check.sh holds"
[ "$failures" -eq 0 ] || exit 1
say "signed: every program verifies, SHA-1 and SHA-256 nested, and is the unsigned one less its" \
    "signatures; SHA256SUMS verifies; BUILDINFO.txt names the tools and RELEASE.txt the keys"
