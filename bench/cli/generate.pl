#!/usr/bin/perl
# Test data for the batch program's benchmarks, the same bytes on every run (fixed seed).
#   perl generate.pl text FILE MIB NEEDLE   text of MIB mebibytes in LF lines, NEEDLE once
#   perl generate.pl tree DIR COUNT NEEDLE  COUNT files of 1 to 8 KiB, NEEDLE in 1 of 100
use strict;
use warnings;

my @words = qw(alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima mike
    november oscar papa quebec romeo sierra tango uniform victor whiskey xray yankee zulu
    the of and to in is it that was for on are as with his they at be this from have or by);

# A block of lines 20 to 120 bytes long, all lower case, so that an upper-case needle occurs
# only where it is put.
sub text_block {
    my ($bytes) = @_;
    my $block = '';
    while (length($block) < $bytes) {
        my $line = '';
        my $want = 20 + int(rand(100));
        while (length($line) < $want) {
            $line .= $words[int(rand(@words))] . ' ';
        }
        $block .= $line . "\n";
    }
    return substr($block, 0, $bytes - 1) . "\n";
}

my ($mode, $target, $size, $needle) = @ARGV;
die "usage: generate.pl text|tree TARGET SIZE NEEDLE\n" unless defined $needle;
srand(20261218);

if ($mode eq 'text') {
    my $block = text_block(1 << 20);
    open(my $out, '>', $target) or die "$target: $!\n";
    binmode $out;
    for my $i (1 .. $size) {
        if ($i == int($size / 2) + 1) {
            # the one occurrence, in the middle of the file, inside a line of its own
            my $copy = $block;
            substr($copy, 1000, length($needle) + 1) = $needle . "\n";
            print $out $copy;
        } else {
            print $out $block;
        }
    }
    close($out) or die "$target: $!\n";
} elsif ($mode eq 'tree') {
    my $pool = text_block(1 << 20);
    for my $i (0 .. $size - 1) {
        my $dir = sprintf('%s/d%03d', $target, int($i / 100));
        mkdir $target;
        mkdir $dir;
        my $length = 1024 + int(rand(7 * 1024));
        my $start = int(rand(length($pool) - $length));
        my $bytes = substr($pool, $start, $length);
        if ($i % 100 == 37) {
            substr($bytes, int($length / 2), length($needle)) = $needle;
        }
        open(my $out, '>', sprintf('%s/f%05d.txt', $dir, $i)) or die "$dir: $!\n";
        binmode $out;
        print $out $bytes;
        close($out) or die "$dir: $!\n";
    }
} else {
    die "unknown mode $mode\n";
}
