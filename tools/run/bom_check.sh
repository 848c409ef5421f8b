#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The release's bill of materials against what the linker really took: for each architecture's
# bill in build/release/dist (built by reproducible.sh), every archive and object of the
# system that a program's linker map names must be in a component the program links, of the
# Debian package and version that installed it, and every component a program links must come
# from its map (xxHash, inlined from its header, from its debug information); the named
# libraries are there, each program's checksum is its zip's, and each licence reference has its
# text; every package has a canonical package URL (tools/run/purl.pm reads each strictly: its
# type, namespace, percent-encoding and sorted qualifiers; the Debian ones with their
# architecture and Debian release, the programs with the release's version) and every other
# file of the zip is listed as a file with its SHA-1 and SHA-256. A map naming a library the
# bill does not know stops the bill, and so does a library linked that NOTICE.txt does not give.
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
    perl -I"$HERE" -MJSON::PP -Mpurl=purl_parse -e '
      use strict; use warnings; use Digest::SHA;
      my ($bill, $program, $exe, $linked, $folder) = @ARGV;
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
      my %purl;
      for my $p (values %package) {
        my @refs = grep { $_->{referenceType} eq "purl" } @{ $p->{externalRefs} // [] };
        @refs == 1 or push @faults, "$p->{name} has " . @refs . " package URLs, not one";
        for (@refs) {
          my $u = eval { purl_parse($_->{referenceLocator}) } or do { push @faults, $@ =~ s/\n//r; next };
          $purl{ $p->{SPDXID} } = $u;
          $_->{referenceCategory} eq "PACKAGE-MANAGER" or push @faults, "$p->{name}: its purl is no PACKAGE-MANAGER reference";
          if ($u->{type} eq "deb") {
            ($u->{namespace} // "") eq "debian" or push @faults, "$p->{name}: a Debian purl outside the debian namespace";
            $u->{name} eq lc $u->{name} or push @faults, "$p->{name}: a Debian package name not in lowercase";
            ($u->{qualifiers}{distro} // "") =~ /^debian-\d/ or push @faults, "$p->{name}: its purl names no Debian release";
            $u->{qualifiers}{arch} or push @faults, "$p->{name}: its purl names no architecture";
            $p->{versionInfo} eq ($u->{version} =~ s/^\d+://r =~ s/-[^-]*$//r) or
              push @faults, "$p->{name}: version $p->{versionInfo}, its purl $u->{version}";
          } elsif ($p->{primaryPackagePurpose} eq "APPLICATION") {
            $u->{type} eq "generic" && $u->{name} . ".exe" eq $p->{name} && $u->{version} eq $p->{versionInfo}
              or push @faults, "$p->{name}: its purl $_->{referenceLocator} is not the release'\''s";
          } else {
            push @faults, "$p->{name}: a library whose purl is not a Debian package";
          }
        }
      }
      # The zip'\''s other files, each listed with the checksums SPDX asks of a file.
      my %listed = map { ($_->{fileName} =~ s{.*/}{}r) => $_ } @{ $d->{files} // [] };
      opendir my $dh, $folder or die;
      for my $base (sort grep { -f "$folder/$_" && !/\.exe$/ } readdir $dh) {
        my $f = $listed{$base} or do { push @faults, "the zip holds $base, which the bill does not list"; next };
        my %sum = map { $_->{algorithm} => $_->{checksumValue} } @{ $f->{checksums} };
        ($sum{SHA1} // "") eq Digest::SHA->new(1)->addfile("$folder/$base", "b")->hexdigest
          or push @faults, "$base: its SHA1 is not the zip'\''s file'\''s";
        ($sum{SHA256} // "") eq Digest::SHA->new(256)->addfile("$folder/$base", "b")->hexdigest
          or push @faults, "$base: its SHA256 is not the zip'\''s file'\''s";
        defined $f->{licenseConcluded} && defined $f->{copyrightText} or push @faults, "$base lacks a licence or copyright field";
        delete $listed{$base};
      }
      push @faults, "the bill lists $_, which the zip does not hold" for sort keys %listed;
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
        my $u = $purl{ $c->{SPDXID} };
        my ($deb, $version) = $u && $u->{type} eq "deb" ? ($u->{name}, $u->{version}) : ();
        defined $deb or push @faults, "$c->{name} has no Debian package";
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
      for ("mingw-w64 runtime", "libstdc++", "libgcc", "libssp", "xxHash") {
        $named{$_} or push @faults, "no component $_";
      }
      print "$program.exe: $_\n" for @faults;
      exit(@faults ? 1 : 0);' "$bill" "$program" "$work/$arch/$name/$program.exe" \
      "$work/$arch-$program.linked" "$work/$arch/$name" || fail "$name.spdx.json is not true of $program.exe"
  done
done

# A library the bill does not know stops it rather than going unlisted.
x64_dir=$(sed -n 's|^LOAD \(/.*\)/crt2\.o$|\1|p' "$release/x64/vantic/vantic.map")
printf 'Archive member included to satisfy reference by file (symbol)\n\n%s\n\nDiscarded input sections\n' \
  "$x64_dir/libws2_32.a(dywxs00001.o)" >"$work/unknown.map"
if "$HERE/bill_of_materials.pl" unknown 1 0 "$ROOT/tools/dist/NOTICE.txt" 0123456789ab \
     "vantic.exe=$work/x64/$(basename "$(ls "$dist"/*-x64.zip)" .zip)/vantic.exe,$work/unknown.map,/dev/null" \
     >/dev/null 2>"$work/unknown.txt" || ! grep -q 'no component' "$work/unknown.txt"; then
  fail "a map with a library no component claims did not stop the bill of materials: $(cat "$work/unknown.txt")"
fi
# Nor is the thread library of the posix-thread compilers one: the programs must not link it.
printf 'Archive member included to satisfy reference by file (symbol)\n\n%s\n\nDiscarded input sections\n' \
  "/usr/x86_64-w64-mingw32/lib/libwinpthread.a(libwinpthread_la-thread.o)" >"$work/threads.map"
if "$HERE/bill_of_materials.pl" threads 1 0 "$ROOT/tools/dist/NOTICE.txt" 0123456789ab \
     "vantic.exe=$work/x64/$(basename "$(ls "$dist"/*-x64.zip)" .zip)/vantic.exe,$work/threads.map,/dev/null" \
     >/dev/null 2>"$work/threads.txt" || ! grep -q 'no component' "$work/threads.txt"; then
  fail "a map with libwinpthread did not stop the bill of materials: $(cat "$work/threads.txt")"
fi
# The package URL reader refuses what a scanner would misread.
for bad in 'pkg:deb/debian/g++-mingw-w64@12.2.0-14' 'pkg:deb/debian/gcc@12.2.0-14+b1' \
           'pkg:deb/debian/gcc@12?distro=debian-12&arch=amd64' 'pkg:DEB/debian/gcc@12' \
           'pkg:deb/debian/gcc@12%2b1' 'pkg:deb/debian/gcc@12?arch='; do
  if perl -I"$HERE" -Mpurl=purl_parse -e 'purl_parse($ARGV[0])' "$bad" 2>/dev/null; then
    fail "the package URL reader took $bad"
  fi
done
[ "$failures" -eq 0 ] || exit 1
say "the bills of materials hold every library the linker maps name, and nothing else"
