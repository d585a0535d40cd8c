#!/usr/bin/env bash
# Fails when one of our identifiers is reserved by C++: it begins with an
# underscore and a capital letter, or it contains a double underscore. Names
# from content keep their spelling inside strings; in code the leading
# underscore moves to the end (`_Torque` -> `Torque_`).
# Usage: scripts/lint-names.sh [dir-or-file...]   (default: engine game app tools tests bench)
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "$#" -eq 0 ]; then set -- engine game app tools tests bench; fi

files=()
for root in "$@"; do
  [ -e "$root" ] || continue
  while IFS= read -r -d '' f; do files+=("$f"); done < <(
    find "$root" -type f \( -name '*.cpp' -o -name '*.cc' -o -name '*.h' -o -name '*.hpp' -o -name '*.inl' \) -print0)
done
[ "${#files[@]}" -gt 0 ] || { echo "lint-names: no sources found"; exit 0; }

perl -e '
  # Names the compiler and the standard library give us; never ours.
  my %theirs = map { $_ => 1 } qw(__LINE__ __FILE__ __func__ __VA_ARGS__ __VA_OPT__ __cplusplus __GNUC__
    __clang__ __SANITIZE_ADDRESS__ __SANITIZE_THREAD__ __has_include __has_feature __attribute__
    __builtin_expect __builtin_unreachable __PRETTY_FUNCTION__ __COUNTER__ __x86_64__ __aarch64__ __linux__
    __ANDROID__ __APPLE__ __restrict__ __declspec __forceinline
    _TTF_Font _Mix_Music _Mix_Chunk _SDL_Joystick);  # struct tags of the SDL libraries
  my $bad = 0;
  for my $file (@ARGV) {
    open(my $fh, "<", $file) or die "lint-names: cannot read $file\n";
    local $/; my $src = <$fh>; close $fh;
    # Blank out comments, string and character literals (newlines kept for line numbers).
    $src =~ s{//[^\n]*|/\*.*?\*/|R"([^(]*)\(.*?\)\1"|"(?:\\.|[^"\\\n])*"|\x27(?:\\.|[^\x27\\\n])\x27}{ (my $t = $&) =~ s/[^\n]/ /g; $t }gse;
    while ($src =~ /(?<![A-Za-z0-9_])([A-Za-z0-9_]+)/g) {
      my ($name, $at) = ($1, $-[1]);
      next if $name =~ /^[0-9]/;
      next unless $name =~ /^_[A-Z]/ || $name =~ /__/;
      next if $theirs{$name} || $name =~ /^__builtin_/ || $name =~ /^__(cpp|cxx)_/ || $name =~ /^_(Pragma|Static_assert|Alignas|Alignof|Bool|Noreturn|Thread_local)$/;
      my $line = 1 + (substr($src, 0, $at) =~ tr/\n//);
      print "$file:$line: \x27$name\x27 is reserved (leading underscore and capital, or double underscore); move the leading underscore to the end\n";
      ++$bad;
    }
  }
  if ($bad) { print STDERR "lint-names: $bad reserved identifier(s) (lines above)\n"; exit 1 }
  print "lint-names: no reserved identifiers\n";
' "${files[@]}"
