#!/usr/bin/perl
# SPDX-License-Identifier: MIT
# The release's bill of materials for one architecture, in SPDX 2.3 JSON, written to
# stdout: each program, and each library linked into it statically, with its version, licence
# and the Debian packages it came from. What a program holds is read from what really went into
# it: the archive members and objects its linker map names from the system's folders, and
# xxHash, whose functions are inlined from its header, from the program's debug information.
# A linked file no component below claims stops the bill: a library that joins the
# programs must be named here, with its licence, and in tools/dist/NOTICE.txt. The zip's text
# files (the guide, the licence and the notices) are listed as files. Each package has its
# package URL in canonical form (tools/run/purl.pm): the programs as generic packages of the
# release, the libraries as the Debian packages, with the Debian release, that installed them.
#   bill_of_materials.pl NAME VERSION EPOCH NOTICE COMMIT PROGRAM=EXE,MAP,DEBUG... file:TEXT...
use strict;
use warnings;
use Cwd qw(abs_path);
use Digest::SHA;
use JSON::PP;
use POSIX qw(strftime);
use FindBin;
use lib $FindBin::Bin;
use purl qw(purl_string);

@ARGV >= 6 or die "usage: bill_of_materials.pl NAME VERSION EPOCH NOTICE COMMIT PROGRAM=EXE,MAP,DEBUG... file:TEXT...\n";
my ($name, $version, $epoch, $notice, $commit, @items) = @ARGV;
my @programs = grep { !/^file:/ } @items;
my @texts = map { s/^file://r } grep { /^file:/ } @items;
my $distro = do {
  my $release = `. /etc/os-release 2>/dev/null && printf '%s' "\$ID-\$VERSION_ID"`;
  $release =~ /^[a-z]+-[0-9.]+$/ or die "/etc/os-release names no Debian release\n";
  $release;
};

my $gcc = 'GPL-3.0-or-later WITH GCC-exception-3.1';
# Each component: the linked files it claims (their names, as the map gives them), and its
# licence as tools/dist/NOTICE.txt tells it, with the sections of that file whose licences have
# no SPDX identifier.
my @COMPONENTS = (
  { id => 'mingw-w64-runtime', name => 'mingw-w64 runtime',
    files => qr/^(crt2\.o|libmingw32\.a|libmingwex\.a|libmsvcrt\.a|lib(kernel32|user32|gdi32|ole32|oleaut32|oleacc|uuid|advapi32|shell32|comctl32)\.a)$/,
    licence => 'ZPL-2.1 AND LicenseRef-gdtoa AND LicenseRef-mingw-pformat' },
  { id => 'libstdcxx', name => 'libstdc++', files => qr/^libstdc\+\+\.a$/,
    licence => "$gcc AND GPL-2.0-or-later WITH GCC-exception-2.0 AND BSL-1.0 AND MIT" },
  { id => 'libgcc', name => 'libgcc', files => qr/^(libgcc\.a|libgcc_eh\.a|crtbegin\.o|crtend\.o)$/,
    licence => $gcc },
  { id => 'libssp', name => 'libssp', files => qr/^libssp(_nonshared)?\.a$/, licence => $gcc },
  { id => 'xxhash', name => 'xxHash', files => qr/^xxhash\.h$/, licence => 'BSD-2-Clause' },
);
# The NOTICE.txt sections that hold the text of each LicenseRef.
my %EXTRACTED = ('LicenseRef-gdtoa' => 2, 'LicenseRef-mingw-pformat' => 3);

sub read_file {
  my ($file) = @_;
  open my $in, '<:raw', $file or die "$file: $!\n";
  local $/;
  return scalar <$in>;
}

# The files of the system a map names: archive members and objects, each with its count of
# members. The build's own archives and objects are relative to the build folder.
sub linked_files {
  my ($map) = @_;
  my %linked;
  my $text = read_file($map);
  my ($members) = $text =~ /\AArchive member included[^\n]*\n(.*?)\n(?:Discarded input sections|Memory Configuration)/s
    or die "$map: no list of archive members\n";
  for (split /\n/, $members) {
    $linked{abs_path($1)}++ if m{^(/\S+\.a)\(};
  }
  for ($text =~ m{^LOAD (/\S+\.o)$}mg) { $linked{abs_path($_)}++ }
  return \%linked;
}

# The Debian package that installed each file, its version, and its source package's.
my %package_of;
sub packages_of {
  my @files = grep { !exists $package_of{$_} } @_;
  return unless @files;
  open my $query, '-|', 'dpkg-query', '-S', @files or die "dpkg-query: $!\n";
  while (<$query>) {
    chomp;
    my ($packages, $file) = /^(.+?): (\/.*)$/ or next;
    # Debian names a package of several architectures with its own (libxxhash-dev:amd64).
    ($package_of{$file} = (split /, /, $packages)[0]) =~ s/:.*//;
  }
  close $query;
  for (@files) { $package_of{$_} or die "$_: no Debian package installed it\n" }
}
my %about;
sub about_package {
  my ($package) = @_;
  $about{$package} //= do {
    my $text = `dpkg-query -W -f='\${Version}\\t\${source:Package}\\t\${source:Version}\\t\${Architecture}' $package`;
    $? == 0 or die "dpkg-query: no package $package\n";
    my ($version, $source, $source_version, $arch) = split /\t/, $text;
    (my $upstream = $version) =~ s/^\d+://;
    $upstream =~ s/-.*//;
    { version => $version, upstream => $upstream, source => $source,
      source_version => $source_version, arch => $arch };
  };
}

sub component_of {
  my ($file) = @_;
  (my $base = $file) =~ s{.*/}{};
  for (@COMPONENTS) { return $_ if $base =~ $_->{files} }
  die "the programs link $file, which no component of the bill of materials claims: name it in "
    . "tools/run/bill_of_materials.pl with its licence, and in tools/dist/NOTICE.txt\n";
}

my (@program_packages, @packages, @relationships, @describes, %component_package);
my $created = strftime('%Y-%m-%dT%H:%M:%SZ', gmtime $epoch);
my $digest = Digest::SHA->new(256);
for my $program (@programs) {
  my ($file, $paths) = split /=/, $program, 2;
  my ($exe, $map, $debug) = split /,/, $paths;
  (my $id = "SPDXRef-Program-$file") =~ s/[^A-Za-z0-9.-]/-/g;
  (my $base = $file) =~ s/\.exe$//;
  my $sha = Digest::SHA->new(256)->addfile($exe, 'b')->hexdigest;
  $digest->add("$file $sha\n");
  push @describes, $id;
  push @program_packages, {
    SPDXID => $id, name => $file, versionInfo => $version,
    supplier => 'Organization: The Vantic and Ostrel developers',
    downloadLocation => 'NOASSERTION', filesAnalyzed => JSON::PP::false,
    licenseConcluded => 'MIT', licenseDeclared => 'MIT',
    copyrightText => 'Copyright (C) 2026 the Vantic and Ostrel developers',
    checksums => [{ algorithm => 'SHA256', checksumValue => $sha }],
    primaryPackagePurpose => 'APPLICATION',
    sourceInfo => "built from the Vantic and Ostrel source at commit $commit",
    externalRefs => [{
      referenceCategory => 'PACKAGE-MANAGER', referenceType => 'purl',
      referenceLocator => purl_string(type => 'generic', namespace => 'vantic-ostrel',
                                      name => $base, version => $version,
                                      qualifiers => { arch => $name =~ s/.*-//r }) }],
  };
  my $linked = linked_files($map);
  # xxHash is compiled in from its header, so the map names no archive of it.
  if (read_file($debug) =~ /XXH3_\w+/) {
    my $header = abs_path('/usr/include/xxhash.h');
    $linked->{$header} = 1;
  }
  packages_of(keys %$linked);
  my %by_component;
  for my $path (sort keys %$linked) {
    my $component = component_of($path);
    my $package = $package_of{$path};
    my $key = "$component->{id}|$package";
    (my $base = $path) =~ s{.*/}{};
    $by_component{$key}{files}{$base} += $linked->{$path};
    $by_component{$key}{component} = $component;
    $by_component{$key}{package} = $package;
  }
  for my $key (sort keys %by_component) {
    my ($component, $package) = @{ $by_component{$key} }{qw(component package)};
    my $about = about_package($package);
    my $files = $by_component{$key}{files};
    my $cid = "SPDXRef-$component->{id}-$package";
    $cid =~ s/[^A-Za-z0-9.-]/-/g;
    push @relationships, { spdxElementId => $id, relationshipType => 'STATIC_LINK',
                           relatedSpdxElement => $cid };
    my $linked_text = join ', ', map {
      /\.a$/ ? "$_ ($files->{$_} member" . ($files->{$_} == 1 ? ')' : 's)') : $_ } sort keys %$files;
    if (my $seen = $component_package{$cid}) {
      $seen->{sourceInfo} .= "; into $file: $linked_text";
      next;
    }
    my $expected_upstream = $about->{upstream};
    if ($component->{id} eq 'xxhash') {
      my $header = read_file('/usr/include/xxhash.h');
      my @v = map { $header =~ /#\s*define XXH_VERSION_$_\s+(\d+)/ ? $1 : '?' } qw(MAJOR MINOR RELEASE);
      $expected_upstream = join '.', @v;
      $expected_upstream eq $about->{upstream}
        or die "xxhash.h says $expected_upstream, its package $about->{upstream}\n";
    }
    my $entry = {
      SPDXID => $cid, name => $component->{name}, versionInfo => $expected_upstream,
      supplier => 'Organization: Debian', downloadLocation => 'NOASSERTION',
      filesAnalyzed => JSON::PP::false,
      licenseConcluded => $component->{licence}, licenseDeclared => $component->{licence},
      copyrightText => 'NOASSERTION', primaryPackagePurpose => 'LIBRARY',
      sourceInfo => "Debian source package $about->{source} $about->{source_version}, binary "
        . "package $package $about->{version}; into $file: $linked_text",
      externalRefs => [{
        referenceCategory => 'PACKAGE-MANAGER', referenceType => 'purl',
        referenceLocator => purl_string(type => 'deb', namespace => 'debian', name => $package,
                                        version => $about->{version},
                                        qualifiers => { arch => $about->{arch}, distro => $distro,
                                                        upstream => $about->{source} }) }],
    };
    $component_package{$cid} = $entry;
    push @packages, $entry;
  }
}

my %sections = read_file($notice) =~ /^(\d+)\. [^\n]*\n(.*?)(?=^\d+\. |\z)/msg;
my @extracted = map {
  my $text = $sections{ $EXTRACTED{$_} } // die "$notice has no section $EXTRACTED{$_}\n";
  $text =~ s/^   //mg;
  $text =~ s/\s+\z/\n/;
  { licenseId => $_, extractedText => $text, name => $_ =~ s/^LicenseRef-//r }
} sort keys %EXTRACTED;

# The zip's text files, with the checksums SPDX asks of a file.
my (@files, @file_ids);
my %TEXT_LICENCE = ('LICENSE.txt' => 'MIT', 'README.txt' => 'MIT', 'NOTICE.txt' => 'NOASSERTION');
for my $text (@texts) {
  (my $base = $text) =~ s{.*/}{};
  (my $fid = "SPDXRef-File-$base") =~ s/[^A-Za-z0-9.-]/-/g;
  my $sha1 = Digest::SHA->new(1)->addfile($text, 'b')->hexdigest;
  my $sha256 = Digest::SHA->new(256)->addfile($text, 'b')->hexdigest;
  $digest->add("$base $sha256\n");
  push @file_ids, $fid;
  push @files, {
    SPDXID => $fid, fileName => "./$name/$base", fileTypes => ['TEXT', 'DOCUMENTATION'],
    checksums => [{ algorithm => 'SHA1', checksumValue => $sha1 },
                  { algorithm => 'SHA256', checksumValue => $sha256 }],
    licenseConcluded => $TEXT_LICENCE{$base} // 'NOASSERTION',
    licenseInfoInFiles => ['NOASSERTION'],
    copyrightText => $base eq 'NOTICE.txt' ? 'NOASSERTION'
                                             : 'Copyright (C) 2026 the Vantic and Ostrel developers',
  };
}

my $hex = $digest->hexdigest;
my $bill = {
  spdxVersion => 'SPDX-2.3', dataLicense => 'CC0-1.0', SPDXID => 'SPDXRef-DOCUMENT',
  name => $name,
  # Named by what it describes, so that the same programs give the same bill.
  documentNamespace => 'urn:uuid:' . join('-', substr($hex, 0, 8), substr($hex, 8, 4),
                                          '5' . substr($hex, 13, 3), '8' . substr($hex, 17, 3),
                                          substr($hex, 20, 12)),
  creationInfo => { created => $created,
                    creators => ['Organization: The Vantic and Ostrel developers',
                                 'Tool: tools/run/bill_of_materials.pl'] },
  documentDescribes => [@describes, @file_ids],
  packages => [@program_packages, @packages],
  files => \@files,
  hasExtractedLicensingInfos => \@extracted,
  relationships => [
    (map { { spdxElementId => 'SPDXRef-DOCUMENT', relationshipType => 'DESCRIBES',
             relatedSpdxElement => $_ } } @describes, @file_ids),
    @relationships ],
};
print JSON::PP->new->canonical->pretty->indent_length(2)->encode($bill);
