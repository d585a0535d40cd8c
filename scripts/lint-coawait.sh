#!/usr/bin/env bash
# Fails when `co_await` appears inside the parentheses of an if/while/switch/for.
# g++ 12 miscompiles such coroutines (the resume silently does nothing, or reads
# past the frame); await into a local first:
#   const TaskResult r = co_await h;  if (r == TaskResult::Failed) ...
# Usage: scripts/lint-coawait.sh [dir-or-file...]   (default: engine game tests)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$#" -eq 0 ]; then set -- engine game tests; fi

files=()
for root in "$@"; do
  [ -e "$root" ] || continue
  while IFS= read -r -d '' f; do files+=("$f"); done < <(
    find "$root" -type f \( -name '*.cpp' -o -name '*.cc' -o -name '*.h' -o -name '*.hpp' -o -name '*.inl' \) -print0)
done
[ "${#files[@]}" -gt 0 ] || { echo "lint-coawait: no sources found"; exit 0; }

perl -e '
  my $bad = 0;
  for my $file (@ARGV) {
    open(my $fh, "<", $file) or die "lint-coawait: cannot read $file\n";
    local $/; my $src = <$fh>; close $fh;
    # Blank out comments, string and character literals (newlines kept for line numbers).
    $src =~ s{//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\x27(?:\\.|[^\x27\\\n])\x27}{ (my $t = $&) =~ s/[^\n]/ /g; $t }gse;
    while ($src =~ /\b(if|while|switch|for)\s*(?:constexpr\s*)?\(/g) {
      my ($keyword, $at, $open, $depth) = ($1, $-[0], pos($src) - 1, 0);
      my $i = $open;
      for (; $i < length($src); ++$i) {
        my $c = substr($src, $i, 1);
        if ($c eq "(") { ++$depth } elsif ($c eq ")") { last if --$depth == 0 }
      }
      if (substr($src, $open, $i - $open + 1) =~ /\bco_await\b/) {
        my $line = 1 + (substr($src, 0, $at) =~ tr/\n//);
        print "$file:$line: co_await inside the condition of \x27$keyword\x27; await into a local first\n";
        ++$bad;
      }
      pos($src) = $open + 1;
    }
  }
  if ($bad) { print STDERR "lint-coawait: $bad co_await(s) inside conditions (lines above)\n"; exit 1 }
  print "lint-coawait: no co_await inside conditions\n";
' "${files[@]}"
