# SPDX-License-Identifier: MIT
# Package URLs (pkg:type/namespace/name@version?qualifiers#subpath) in their canonical form:
# each part percent-encoded but for the unreserved characters and ':', the type and the
# qualifiers' keys in lowercase, the qualifiers sorted by key and none empty. purl_string writes
# one; purl_parse reads one strictly and dies, saying why, on any that is not canonical, so that
# the bill of materials and its check agree on what a scanner reads.
package purl;
use strict;
use warnings;
use Exporter qw(import);
our @EXPORT_OK = qw(purl_string purl_parse);

sub encode {
  my ($text) = @_;
  utf8::encode($text);
  $text =~ s/([^A-Za-z0-9.\-_~:])/sprintf '%%%02X', ord $1/ge;
  return $text;
}

sub decode {
  my ($text, $what) = @_;
  $text =~ /%(?![0-9A-F]{2})/ and die "$what: a % that is not followed by two uppercase hex digits\n";
  $text =~ /([^A-Za-z0-9.\-_~:%])/ and die "$what: \"$1\" is not percent-encoded\n";
  $text =~ s/%([0-9A-F]{2})/chr hex $1/ge;
  utf8::decode($text);
  return $text;
}

sub purl_string {  # type => ..., namespace => 'a/b', name => ..., version => ..., qualifiers => {...}
  my %p = @_;
  my $text = 'pkg:' . lc($p{type}) . '/';
  $text .= join('/', map { encode($_) } split m{/}, $p{namespace}) . '/' if defined $p{namespace};
  $text .= encode($p{name});
  $text .= '@' . encode($p{version}) if defined $p{version};
  my $q = $p{qualifiers} // {};
  my @keys = grep { defined $q->{$_} && $q->{$_} ne '' } sort keys %$q;
  $text .= '?' . join('&', map { lc($_) . '=' . encode($q->{$_}) } @keys) if @keys;
  $text .= '#' . join('/', map { encode($_) } split m{/}, $p{subpath}) if defined $p{subpath};
  return $text;
}

sub purl_parse {  # text -> { type, namespace, name, version, qualifiers }
  my ($text) = @_;
  my ($type, $path, $version, $query, $subpath) =
    $text =~ m{^pkg:([a-z.+-][a-z0-9.+-]*)/([^@?#]+)(?:@([^?#]+))?(?:\?([^#]+))?(?:#(.+))?$}
    or die "$text: not pkg:type/name[\@version][?qualifiers][#subpath] with a lowercase type\n";
  $type =~ /^[0-9]/ and die "$text: the type starts with a digit\n";
  my @segments = split m{/}, $path, -1;
  grep { $_ eq '' } @segments and die "$text: an empty namespace segment or name\n";
  my $name = decode(pop @segments, "$text: the name");
  my @namespace = map { decode($_, "$text: the namespace") } @segments;
  my %qualifiers;
  my @keys;
  for (split /&/, $query // '', -1) {
    my ($key, $value) = /^([a-z.\-_][a-z0-9.\-_]*)=(.+)$/
      or die "$text: the qualifier \"$_\" is not a lowercase key=value with a value\n";
    exists $qualifiers{$key} and die "$text: the qualifier $key twice\n";
    $qualifiers{$key} = decode($value, "$text: the qualifier $key");
    push @keys, $key;
  }
  join(',', @keys) eq join(',', sort @keys) or die "$text: the qualifiers are not sorted by key\n";
  my %p = (type => $type, name => $name, qualifiers => \%qualifiers);
  $p{namespace} = join '/', @namespace if @namespace;
  $p{version} = decode($version, "$text: the version") if defined $version;
  $p{subpath} = decode($subpath, "$text: the subpath") if defined $subpath;
  my $canonical = purl_string(%p);
  $canonical eq $text or die "$text: not canonical; it reads as $canonical\n";
  return \%p;
}

1;
