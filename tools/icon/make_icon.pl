#!/usr/bin/perl
# SPDX-License-Identifier: MIT
# Draws a program's icon from its shape source (see vantic/vantic.icon) into a Windows .ico with
# 32-bit entries at each size the source asks for; a 256 px entry, which Explorer's large views
# use, is stored as a PNG, as Windows expects of that size. Only core Perl (Compress::Zlib ships
# with it), and the same bytes every time, so that the release builds byte for byte the same.
#   perl make_icon.pl SOURCE.icon OUTPUT.ico
use strict;
use warnings;
use Compress::Zlib qw(compress crc32);

die "usage: make_icon.pl SOURCE OUTPUT\n" unless @ARGV == 2;
my ($source, $output) = @ARGV;

# The source: `size N...` once, then shapes painted in order on a 100 x 100 canvas, y downwards.
my (@sizes, @shapes);
open(my $in, '<', $source) or die "$source: $!\n";
while (my $line = <$in>) {
  $line =~ s/#.*//;
  my @word = split ' ', $line;
  next unless @word;
  my $kind = shift @word;
  if ($kind eq 'size') { @sizes = @word; next; }
  my $colour = shift @word;
  die "$source:$.: colour RRGGBB or RRGGBBAA expected\n"
    unless defined $colour && $colour =~ /^[0-9a-fA-F]{6}([0-9a-fA-F]{2})?$/;
  my @rgba = map { hex } ($colour =~ /(..)/g);
  push @rgba, 255 if @rgba == 3;
  my %arity = (disc => 3, ring => 4, rect => 5, line => 5);
  if ($kind eq 'poly') {
    die "$source:$.: poly needs three or more points\n" if @word < 6 || @word % 2;
  } elsif (!exists $arity{$kind} || @word != $arity{$kind}) {
    die "$source:$.: unknown shape or wrong number of values: $kind\n";
  }
  push @shapes, [$kind, \@rgba, @word];
}
close $in;
die "$source: no sizes\n" unless @sizes;

sub segment_distance {
  my ($px, $py, $x0, $y0, $x1, $y1) = @_;
  my ($dx, $dy) = ($x1 - $x0, $y1 - $y0);
  my $t = (($px - $x0) * $dx + ($py - $y0) * $dy) / ($dx * $dx + $dy * $dy);
  $t = 0 if $t < 0;
  $t = 1 if $t > 1;
  return sqrt(($px - $x0 - $t * $dx)**2 + ($py - $y0 - $t * $dy)**2);
}

sub inside {
  my ($shape, $x, $y) = @_;
  my ($kind, undef, @v) = @$shape;
  if ($kind eq 'disc') { return ($x - $v[0])**2 + ($y - $v[1])**2 <= $v[2]**2; }
  if ($kind eq 'ring') {
    my $d = ($x - $v[0])**2 + ($y - $v[1])**2;
    return $d <= $v[2]**2 && $d >= $v[3]**2;
  }
  if ($kind eq 'line') { return segment_distance($x, $y, @v[1 .. 4]) <= $v[0] / 2; }
  if ($kind eq 'rect') {  # x0 y0 x1 y1 corner-radius
    my ($x0, $y0, $x1, $y1, $r) = @v;
    return 0 if $x < $x0 || $x > $x1 || $y < $y0 || $y > $y1;
    my $cx = $x < $x0 + $r ? $x0 + $r : $x > $x1 - $r ? $x1 - $r : $x;
    my $cy = $y < $y0 + $r ? $y0 + $r : $y > $y1 - $r ? $y1 - $r : $y;
    return ($x - $cx)**2 + ($y - $cy)**2 <= $r**2;
  }
  my $in = 0;  # poly, even-odd rule
  for (my $i = 0, my $j = @v - 2; $i < @v; $j = $i, $i += 2) {
    my ($xi, $yi, $xj, $yj) = @v[$i, $i + 1, $j, $j + 1];
    $in = !$in if (($yi > $y) != ($yj > $y)) && $x < ($xj - $xi) * ($y - $yi) / ($yj - $yi) + $xi;
  }
  return $in;
}

# One pixel: 4 x 4 samples, each the shapes painted over each other, averaged with alpha.
sub pixel {
  my ($size, $col, $row) = @_;
  my @sum = (0, 0, 0, 0);
  for my $sy (0 .. 3) {
    for my $sx (0 .. 3) {
      my $x = ($col + ($sx + 0.5) / 4) * 100 / $size;
      my $y = ($row + ($sy + 0.5) / 4) * 100 / $size;
      my @c = (0, 0, 0, 0);  # premultiplied
      for my $shape (@shapes) {
        next unless inside($shape, $x, $y);
        my ($r, $g, $b, $a) = @{ $shape->[1] };
        my $k = $a / 255;
        @c = ($r * $k + $c[0] * (1 - $k), $g * $k + $c[1] * (1 - $k),
              $b * $k + $c[2] * (1 - $k), $a + $c[3] * (1 - $k));
      }
      $sum[$_] += $c[$_] / 16 for 0 .. 3;
    }
  }
  my $a = $sum[3];
  return (0, 0, 0, 0) if $a < 0.5;
  my @straight = map { int($sum[$_] * 255 / $a + 0.5) } 0 .. 2;
  $_ = $_ > 255 ? 255 : $_ for @straight;
  return (@straight, int($a + 0.5));
}

sub png_chunk {
  my ($type, $data) = @_;
  return pack('N', length $data) . $type . $data . pack('N', crc32($type . $data));
}

# A 256 px entry: a PNG of straight RGBA rows, top down, each with filter 0.
sub png_image {
  my ($size) = @_;
  my $raw = '';
  for my $row (0 .. $size - 1) {
    $raw .= "\0";
    $raw .= pack('C4', pixel($size, $_, $row)) for 0 .. $size - 1;
  }
  return "\x89PNG\r\n\x1a\n" . png_chunk('IHDR', pack('N N C C C C C', $size, $size, 8, 6, 0, 0, 0))
    . png_chunk('IDAT', compress($raw, 9)) . png_chunk('IEND', '');
}

# The smaller entries: a bottom-up 32-bit bitmap, then the transparency mask the oldest readers
# want.
sub bitmap_image {
  my ($size) = @_;
  my ($pixels, $mask) = ('', '');
  my $mask_row_bytes = int(($size + 31) / 32) * 4;
  for (my $row = $size - 1; $row >= 0; --$row) {
    my @bits;
    for my $col (0 .. $size - 1) {
      my ($r, $g, $b, $a) = pixel($size, $col, $row);
      $pixels .= pack('C4', $b, $g, $r, $a);
      push @bits, $a == 0 ? 1 : 0;
    }
    push @bits, 0 while @bits < $mask_row_bytes * 8;
    $mask .= pack('B*', join('', @bits));
  }
  my $header = pack('V l< l< v v V V l< l< V V', 40, $size, 2 * $size, 1, 32, 0,
                    length($pixels) + length($mask), 0, 0, 0, 0);
  return $header . $pixels . $mask;
}

my @images;
for my $size (@sizes) {
  die "$source: size $size is not between 1 and 256\n" unless $size =~ /^\d+$/ && $size >= 1 && $size <= 256;
  push @images, [$size, $size == 256 ? png_image($size) : bitmap_image($size)];
}

my $ico = pack('v v v', 0, 1, scalar @images);
my $offset = 6 + 16 * @images;
for my $image (@images) {
  my ($size, $bytes) = @$image;
  # The directory's byte says 0 for 256.
  $ico .= pack('C C C C v v V V', $size % 256, $size % 256, 0, 0, 1, 32, length $bytes, $offset);
  $offset += length $bytes;
}
$ico .= $_->[1] for @images;
open(my $out, '>:raw', $output) or die "$output: $!\n";
print $out $ico;
close $out or die "$output: $!\n";
