#!/usr/bin/perl
# SPDX-License-Identifier: MIT
# Pads a Windows program with zeros to the 8-byte boundary where an Authenticode signature
# starts, and sets its header's checksum for the new length. osslsigncode pads so before it signs
# and sets the checksum so when it removes a signature: the unsigned release's program is then
# the very bytes that removing the signature from the signed one gives back.
#   pad_for_signature.pl PROGRAM
use strict;
use warnings;

@ARGV == 1 or die "usage: pad_for_signature.pl PROGRAM\n";
my $file = $ARGV[0];
open my $in, '<:raw', $file or die "$file: $!\n";
my $bytes = do { local $/; <$in> };
close $in;
substr($bytes, 0, 2) eq 'MZ' or die "$file: not a Windows program\n";
my $pe = unpack 'V', substr($bytes, 0x3c, 4);
substr($bytes, $pe, 4) eq "PE\0\0" or die "$file: not a Windows program\n";
$bytes .= "\0" x ((8 - length($bytes) % 8) % 8);

# The checksum field follows the 4-byte signature, the 20-byte file header and 64 bytes of the
# optional header, in the 32-bit and the 64-bit form alike.
my $field = $pe + 4 + 20 + 64;
substr($bytes, $field, 4) = "\0\0\0\0";
my $sum = 0;
$sum += $_ for unpack 'v*', $bytes;
$sum = ($sum & 0xffff) + ($sum >> 16) while $sum > 0xffff;
substr($bytes, $field, 4) = pack 'V', $sum + length $bytes;

open my $out, '>:raw', $file or die "$file: $!\n";
print {$out} $bytes;
close $out or die "$file: $!\n";
