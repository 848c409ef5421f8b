#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The release's bill of materials against what the linker really took: for each architecture's
# bill in build/release/dist (built by reproducible.sh), every archive and object of the
# system that a program's linker map names must be in a component the program links, of the
# Debian package and version that installed it, and every component a program links must come
# from its map (xxHash, inlined from its header, from its debug information); the named
# libraries are there, each program's checksum is its zip's, and each licence reference has its
# text. A map naming a library the bill does not know stops the bill.
set -euo pipefail
. "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

release=$BUILD/release
dist=$release/dist
work=$(mktemp -d)
on_exit rm -rf "$work"
failures=0
fail() { say "$*"; failures=$((failures + 1)); }

# Each system file the map names, as "package version basename", from dpkg.
map_files() {  # map
  { sed -n 's|^\(/[^(]*\.a\)(.*|\1|p' "$1"; sed -n 's|^LOAD \(/.*\.o\)$|\1|p' "$1"; } |
    xargs -r realpath | sort -u | while read -r file; do
      package=$(dpkg-query -S "$file" | sed 's/:.*//; s/,.*//')
      printf '%s %s %s\n' "$package" "$(dpkg-query -W -f='${Version}' "$package" | head -n 1)" \
        "$(basename "$file")"
    done
}

for arch in "${WINDOWS_ARCHS[@]}"; do
  zip=$(ls "$dist"/Vantic-Ostrel-*-"$arch".zip)
  name=$(basename "$zip" .zip)
  bill=$dist/$name.spdx.json
  [ -f "$bill" ] || { fail "no bill of materials $name.spdx.json"; continue; }
  unzip -q "$zip" -d "$work/$arch"
  for program in vantic ostrel; do
    map_files "$release/$arch/$program/$program.map" >"$work/$arch-$program.linked"
    perl -MJSON::PP -e '
      use strict; use warnings; use Digest::SHA;
      my ($bill, $program, $exe, $linked) = @ARGV;
      my $d = do { local $/; open my $f, "<", $bill or die; decode_json(<$f>) };
      my @faults;
      $d->{spdxVersion} eq "SPDX-2.3" or push @faults, "not SPDX 2.3";
      my %package = map { $_->{SPDXID} => $_ } @{ $d->{packages} };
      for my $p (values %package) {
        for (qw(SPDXID name versionInfo downloadLocation licenseConcluded licenseDeclared)) {
          defined $p->{$_} or push @faults, "$p->{SPDXID} has no $_";
        }
      }
      my %text = map { $_->{licenseId} => $_->{extractedText} } @{ $d->{hasExtractedLicensingInfos} };
      for my $p (values %package) {
        for ($p->{licenseDeclared} =~ /(LicenseRef-[\w.-]+)/g) {
          ($text{$_} // "") =~ /\S/ or push @faults, "$_ has no text";
        }
      }
      my ($me) = grep { $_->{name} eq "$program.exe" } values %package;
      $me or die "no package $program.exe\n";
      my $sha = Digest::SHA->new(256)->addfile($exe, "b")->hexdigest;
      $me->{checksums}[0]{checksumValue} eq $sha or push @faults, "its checksum is not the zip'\''s program'\''s";
      my @mine = map { $package{ $_->{relatedSpdxElement} } // die "a relationship to nothing\n" }
        grep { $_->{spdxElementId} eq $me->{SPDXID} && $_->{relationshipType} eq "STATIC_LINK" }
        @{ $d->{relationships} };
      # What each linked component says it holds of this program: package, version, files.
      my %holds;
      for my $c (@mine) {
        my ($deb, $version) = $c->{externalRefs}[0]{referenceLocator} =~ m{^pkg:deb/debian/([^@]+)@([^?]+)}
          or push @faults, "$c->{name} has no Debian package";
        my ($files) = $c->{sourceInfo} =~ /into \Q$program\E\.exe: ([^;]*)/;
        $holds{"$deb $version $_"} = $c->{name} for ($files // "") =~ /([\w.+-]+\.[ao]|xxhash\.h)\b/g;
      }
      open my $in, "<", $linked or die;
      my %seen;
      while (<$in>) {
        chomp;
        $seen{$_} = 1;
        $holds{$_} or push @faults, "the map names $_, which no linked component holds";
      }
      for (sort keys %holds) {
        next if /xxhash\.h$/;
        $seen{$_} or push @faults, "$holds{$_} claims $_, which the map does not name";
      }
      my %named = map { $_->{name} => 1 } @mine;
      for ("mingw-w64 runtime", "libstdc++", "libgcc", "winpthreads", "libssp", "xxHash") {
        $named{$_} or push @faults, "no component $_";
      }
      print "$program.exe: $_\n" for @faults;
      exit(@faults ? 1 : 0);' "$bill" "$program" "$work/$arch/$name/$program.exe" \
      "$work/$arch-$program.linked" || fail "$name.spdx.json is not true of $program.exe"
  done
done

# A library the bill does not know stops it rather than going unlisted.
x64_dir=$(sed -n 's|^LOAD \(/.*\)/crt2\.o$|\1|p' "$release/x64/vantic/vantic.map")
printf 'Archive member included to satisfy reference by file (symbol)\n\n%s\n\nDiscarded input sections\n' \
  "$x64_dir/libws2_32.a(dywxs00001.o)" >"$work/unknown.map"
if "$HERE/bill_of_materials.pl" unknown 1 0 "$ROOT/tools/dist/NOTICE.txt" \
     "vantic.exe=$work/x64/$(basename "$(ls "$dist"/*-x64.zip)" .zip)/vantic.exe,$work/unknown.map,/dev/null" \
     >/dev/null 2>"$work/unknown.txt" || ! grep -q 'no component' "$work/unknown.txt"; then
  fail "a map with a library no component claims did not stop the bill of materials: $(cat "$work/unknown.txt")"
fi
[ "$failures" -eq 0 ] || exit 1
say "the bills of materials hold every library the linker maps name, and nothing else"
