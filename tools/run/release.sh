#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the release of the tree at SOURCE in OUT: OUT/ARCH holds each build, OUT/dist what
# ./run dist publishes.
#   release.sh SOURCE OUT [options]
# The tree knows its version, build number (the version's fourth number), commit and time (the
# last commit's, which every file of the release carries) from its history; a tree without the
# whole history must be given the version and the build number, and one without .git its commit
# and time too (all that is missing is told at once; a commit given must be HEAD's where there
# is a .git):
#   --version TEXT --build-number N --commit HASH --time SECONDS
# Signing, each only when asked:
#   --sign-cert FILE --sign-key FILE   signs both programs of each zip with Authenticode
#                                      (osslsigncode; certificate chain and key, PEM or DER)
#   --sign-pass-file FILE              the key's password
#   --timestamp URL                    has an RFC 3161 time-stamp server countersign them
#   --gpg-key ID                       writes SHA256SUMS.asc, a detached GnuPG signature
#   --minisign-key FILE                writes SHA256SUMS.minisig with that minisign key
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

usage() {
  echo "usage: release.sh SOURCE OUT [--version TEXT --build-number N] [--commit HASH]" \
       "[--time SECONDS] [--sign-cert FILE --sign-key FILE [--sign-pass-file FILE]" \
       "[--timestamp URL]] [--gpg-key ID] [--minisign-key FILE]" >&2
  exit 2
}
[ $# -ge 2 ] || usage
source=$1 out=$2
shift 2
version="" build="" commit="" epoch=""
sign_cert="" sign_key="" sign_pass="" timestamp="" gpg_key="" minisign_key=""
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || usage
  case $1 in
    --version) version=$2 ;;
    --build-number) build=$2 ;;
    --commit) commit=$2 ;;
    --time) epoch=$2 ;;
    --sign-cert) sign_cert=$(realpath "$2") ;;
    --sign-key) sign_key=$(realpath "$2") ;;
    --sign-pass-file) sign_pass=$(realpath "$2") ;;
    --timestamp) timestamp=$2 ;;
    --gpg-key) gpg_key=$2 ;;
    --minisign-key) minisign_key=$(realpath "$2") ;;
    *) usage ;;
  esac
  shift 2
done
if { [ -n "$sign_cert" ] && [ -z "$sign_key" ]; } || { [ -z "$sign_cert" ] && [ -n "$sign_key" ]; }; then
  say "--sign-cert and --sign-key go together"
  exit 2
fi
if [ -z "$sign_cert" ] && { [ -n "$sign_pass" ] || [ -n "$timestamp" ]; }; then
  say "--sign-pass-file and --timestamp need --sign-cert and --sign-key"
  exit 2
fi
# Only the tree's own history counts, not that of a repository the tree was unpacked in.
tree_git() { [ -e "$source/.git" ] && git -C "$source" "$@" 2>/dev/null; }
# What a tree without its history must be given, all told at once; with a .git, the build checks
# that a commit given is HEAD's.
project=$(sed -n 's/^project(station_tools VERSION \([0-9.]*\) .*/\1/p' "$source/CMakeLists.txt")
missing=()
if [ "$(tree_git rev-parse --is-shallow-repository)" != false ]; then
  [ -n "$version" ] || missing+=("--version $project+gCOMMIT")
  [ -n "$build" ] || missing+=("--build-number N")
fi
if tree_git rev-parse HEAD >/dev/null; then
  where="a shallow clone, so the release cannot count its commits"
  hint="or fetch the whole history (git fetch --unshallow)"
else
  where="without .git (an archive or a copy), so the release cannot read its version from it"
  hint="(the commit's hash and time where the history is: git log -1 --format='%H %ct')"
  [ -n "$commit" ] || missing+=("--commit HASH")
  [ -n "$epoch" ] || missing+=("--time SECONDS")
fi
if [ ${#missing[@]} -gt 0 ]; then
  say "$source is $where: give ${missing[*]} $hint"
  exit 2
fi
[ -n "$epoch" ] || epoch=$(tree_git log -1 --format=%ct)
[[ $epoch =~ ^[0-9]+$ ]] || { say "--time takes seconds since 1970, not \"$epoch\""; exit 2; }
dist=$out/dist
PROGRAMS=(vantic/vantic ostrel/ostrel)
# The packages whose tools and code made a release, and their versions, for BUILDINFO.txt.
TOOLCHAIN_PACKAGES=(gcc-mingw-w64-x86-64-win32 g++-mingw-w64-x86-64-win32
                    gcc-mingw-w64-i686-win32 g++-mingw-w64-i686-win32
                    binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
                    mingw-w64-x86-64-dev mingw-w64-i686-dev mingw-w64-common libxxhash-dev
                    cmake make perl zip)
# The tools that signed it, each only when it did.
SIGNING_PACKAGES=()
[ -z "$sign_cert" ] || SIGNING_PACKAGES+=(osslsigncode)
[ -z "$gpg_key" ] || SIGNING_PACKAGES+=(gnupg)
[ -z "$minisign_key" ] || SIGNING_PACKAGES+=(minisign)

# Signs the program in place with Authenticode, its description the program's name: a SHA-1
# signature, which Vista and 7 check without updates, and nested in it a SHA-256 one, which
# Windows 8 and later check.
sign_program() {  # program name
  local options=(-certs "$sign_cert" -key "$sign_key" -n "$2") digest nest=()
  [ -z "$sign_pass" ] || options+=(-readpass "$sign_pass")
  [ -z "$timestamp" ] || options+=(-ts "$timestamp")
  for digest in sha1 sha256; do
    # osslsigncode tells some failures (a time-stamp server not answering) on stdout.
    if ! osslsigncode sign "${options[@]}" -h "$digest" "${nest[@]}" -in "$1" -out "$1.signed" \
         >"$out/sign.log" 2>&1; then
      cat "$out/sign.log" >&2
      say "could not sign $1 ($digest)"
      exit 1
    fi
    mv "$1.signed" "$1"
    nest=(-nest)
  done
}

# SHA256SUMS over every file of the release but itself and its signatures, and those signatures.
write_sums() {
  (cd "$dist" && find . -type f ! -name 'SHA256SUMS*' ! -name RELEASE.txt | sed 's|^\./||' | LC_ALL=C sort |
     xargs -d '\n' sha256sum -- >SHA256SUMS)
  if [ -n "$gpg_key" ]; then
    gpg --batch --quiet --yes --local-user "$gpg_key" --armor --detach-sign \
      --output "$dist/SHA256SUMS.asc" "$dist/SHA256SUMS"
  fi
  if [ -n "$minisign_key" ]; then
    minisign -S -s "$minisign_key" -m "$dist/SHA256SUMS" -x "$dist/SHA256SUMS.minisig" >/dev/null
  fi
}

# Who signed the release, as one checks it: the Authenticode certificate's SHA-256 fingerprint
# (the first certificate of the chain, the signer's), the GnuPG key's fingerprint and the
# minisign key's ID (as its public key file's first line shows it). Empty for an unsigned
# release; after write_sums, whose signature names the minisign key.
keys_text() {
  if [ -n "$sign_cert" ]; then
    local form=PEM
    grep -q -- '-----BEGIN CERTIFICATE-----' "$sign_cert" || form=DER
    printf 'The programs carry Authenticode signatures (Properties > Digital Signatures) by the\n'
    printf 'certificate with the SHA-256 fingerprint\n  %s\n' \
      "$(openssl x509 -inform "$form" -in "$sign_cert" -noout -fingerprint -sha256 | sed 's/.*=//')"
  fi
  if [ -n "$gpg_key" ]; then
    printf 'SHA256SUMS.asc is signed with the GnuPG key with the fingerprint\n  %s\n' \
      "$(gpg --batch --with-colons --fingerprint "$gpg_key" 2>/dev/null |
         awk -F: '$1 == "fpr" { print $10; exit }')"
  fi
  if [ -n "$minisign_key" ]; then
    # The key's ID is bytes 2 to 9 of the signature, read as a little-endian number.
    printf 'SHA256SUMS.minisig is signed with the minisign key whose ID is\n  %s\n' \
      "$(sed -n 2p "$dist/SHA256SUMS.minisig" | base64 -d |
         perl -e 'local $/; my $b = <STDIN>; print uc unpack("H*", scalar reverse substr($b, 2, 8))')"
  fi
}

# RELEASE.txt, the text to publish with the release: what to download and how to check it
# before unpacking, with the keys that signed it. It is the release page's text, written after
# the sums and not among them.
write_release_text() {  # file number
  local keys
  keys=$(keys_text)
  if [ -n "$keys" ]; then
    keys+=$'\n'"Check SHA256SUMS itself first, with the publisher's public key:
  gpg --verify SHA256SUMS.asc SHA256SUMS
  minisign -V -p PUBLISHER.pub -m SHA256SUMS
Take the public key (PUBLISHER.pub for minisign) from the publisher, from where the publisher
publishes it (their web page or a key server), never from beside this download alone, and
check that its fingerprint or ID is the one above and the one the publisher's page gives."
  else
    keys="This release is not signed: SHA256SUMS shows that a download arrived whole, not who
made it."
  fi
  perl -pe 'BEGIN { ($v, $a, $b, $k) = splice @ARGV, 0, 4 }
            s/\@VERSION\@/$v/g; s/\@X64\@/$a/g; s/\@X86\@/$b/g; $_ = "$k\n" if /^\@KEYS\@$/' \
    "$2" "Vantic-Ostrel-$2-x64.zip" "Vantic-Ostrel-$2-x86.zip" "$keys" "$source/tools/dist/release_text.txt" >"$1"
}

# What ./run dist prints when it signs: the fingerprints, for the publisher's page.
print_keys() {
  local keys
  keys=$(keys_text)
  [ -z "$keys" ] || say "signed; publish these where the station can read them (RELEASE.txt has them too):"$'\n'"$keys"
}

write_buildinfo() {  # file number version commit flags
  local p
  {
    printf 'Vantic and Ostrel %s\n' "$2"
    printf "version %s (the programs' Properties show %s and the commit)\n" "$3" "$2"
    printf 'commit %s\n\n' "$4"
    printf 'Built on Debian %s with these packages:\n' "$(cat /etc/debian_version 2>/dev/null || echo '(unknown)')"
    for p in "${TOOLCHAIN_PACKAGES[@]}"; do
      printf '  %-30s %s\n' "$p" "$(dpkg-query -W -f='${Version}' "$p" 2>/dev/null || echo '(not installed)')"
    done
    if [ ${#SIGNING_PACKAGES[@]} -gt 0 ]; then
      printf '\nSigned with:\n'
      for p in "${SIGNING_PACKAGES[@]}"; do
        printf '  %-30s %s\n' "$p" "$(dpkg-query -W -f='${Version}' "$p" 2>/dev/null || echo '(not installed)')"
      done
    fi
    printf '%s' "$5"
  } >"$1"
}

# The compile and link flags of the architecture's programs (the flags-PROGRAM.txt the build
# writes), with the folders named rather than spelt out, so that any two builds of a commit
# say the same. Both programs share their flags; a program whose flags differ is shown apart.
program_flags() {  # arch dir source
  local program text first="" names=()
  for program in "${PROGRAMS[@]}"; do
    text=$(<"$2/flags-${program##*/}.txt")
    text=${text//"$2"/<build>}
    text=${text//"$3"/<source>}
    text=$(sed 's/  */ /g; s/ *$//' <<<"$text")
    if [ -z "$first" ] || [ "$text" = "$first" ]; then
      first=$text
      names+=("${program##*/}.exe")
    else
      printf '\n%s, %s:\n%s\n' "$1" "${program##*/}.exe" "$(sed 's/^/  /' <<<"$text")"
    fi
  done
  printf '\n%s, %s:\n%s\n' "$1" "$(IFS=,; sed 's/,/, /g' <<<"${names[*]}")" \
    "$(sed 's/^/  /' <<<"$first")"
}
# objcopy stamps the programs it writes with this time rather than the clock's.
export SOURCE_DATE_EPOCH=$epoch

rm -rf "$dist"
mkdir -p "$dist"
flags=""
for arch in "${WINDOWS_ARCHS[@]}"; do
  dir=$out/$arch
  triple=$(arch_field "$arch" triple)
  toolchain=$(arch_field "$arch" programs-toolchain "$source")
  cmake -S "$source" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DSTATION_VERSION="$version" \
    -DSTATION_BUILD_NUMBER="$build" -DSTATION_COMMIT="$commit" >/dev/null
  cmake --build "$dir" -j"$JOBS" --target "${PROGRAMS[@]##*/}" >/dev/null
  # The release is named by the file version, whose fourth number, the count of commits, puts
  # any two builds in order (1.0.0.62); the commit stays in the programs' Properties and in
  # BUILDINFO.txt. A build of uncommitted changes says so in its name too.
  shown=$(cat "$dir/version.txt")
  number=$(cat "$dir/version_number.txt")
  name=Vantic-Ostrel-$number-$arch
  stage=$out/stage-$arch
  rm -rf "$stage"
  mkdir -p "$stage/$name" "$dist/debug-$arch"
  for program in "${PROGRAMS[@]}"; do
    # The debug information stays beside the release, so that a crash address a station
    # reports can still be read (the stripped program names it in its debug link).
    exe=$dir/$program.exe
    debug=$dist/debug-$arch/${program##*/}.exe.debug
    "$triple-objcopy" --only-keep-debug "$exe" "$debug"
    "$triple-objcopy" --strip-all "$exe" "$stage/$name/${program##*/}.exe"
    "$triple-objcopy" --add-gnu-debuglink="$debug" "$stage/$name/${program##*/}.exe"
    # Signed or not, the program ends where a signature would start, so that a signed one less
    # its signature is the unsigned one, byte for byte.
    "$HERE/pad_for_signature.pl" "$stage/$name/${program##*/}.exe"
    if [ -n "$sign_cert" ]; then
      base=${program##*/}
      sign_program "$stage/$name/$base.exe" "${base^}"
    fi
  done
  # The guide names the release and the zip it comes in; Notepad on Vista and 7 wants CR LF.
  sed -e "s/@VERSION@/$number/g" -e "s/@ZIP@/$name.zip/g" -e "s/@NAME@/$name/g" -e 's/$/\r/' \
    "$source/tools/dist/station_guide.txt" >"$stage/$name/README.txt"
  if grep -o '@[A-Z_]*@' "$stage/$name/README.txt" >&2; then
    say "the station guide holds a name the release does not fill in"
    exit 1
  fi
  sed 's/$/\r/' "$source/tools/dist/NOTICE.txt" >"$stage/$name/NOTICE.txt"
  sed 's/$/\r/' "$source/LICENSE" >"$stage/$name/LICENSE.txt"
  # The bill of materials, from what each program's linker map and debug information show.
  bom_programs=()
  for program in "${PROGRAMS[@]}"; do
    base=${program##*/}
    bom_programs+=("$base.exe=$stage/$name/$base.exe,$dir/$program.map,$dist/debug-$arch/$base.exe.debug")
  done
  "$HERE/bill_of_materials.pl" "$name" "$number" "$epoch" "$source/tools/dist/NOTICE.txt" \
    "$(cat "$dir/commit.txt")" "${bom_programs[@]}" \
    "file:$stage/$name/README.txt" "file:$stage/$name/LICENSE.txt" "file:$stage/$name/NOTICE.txt" \
    >"$dist/$name.spdx.json"
  flags+=$(program_flags "$arch" "$dir" "$source")$'\n'
  # A zip's bytes follow its files' times, modes and order: all three are fixed.
  find "$stage" -type f -exec chmod 0644 {} + -exec touch -d "@$epoch" {} +
  (cd "$stage" && find "$name" -type f | LC_ALL=C sort | TZ=UTC zip -X -D -q "$dist/$name.zip" -@)
done
write_buildinfo "$dist/BUILDINFO.txt" "$number" "$shown" "$(cat "$dir/commit.txt")" "$flags"
write_sums
write_release_text "$dist/RELEASE.txt" "$number"
print_keys
