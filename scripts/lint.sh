#!/usr/bin/env bash
# The formatting of every C++ file against .clang-format, then clang-tidy's checks (.clang-tidy)
# over the program's own sources, from the compile commands of a build: scripts/lint.sh <build>
# Both tools change their judgement from one major version to the next: the code is kept clean
# for the versions named below, and any other version says that it skipped the step.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
format_versions=" 14 19 21 "
tidy_versions=" 14 "

major() { "$1" --version | sed -n 's/.*version \([0-9]*\).*/\1/p' | head -n1; }

version=$(major clang-format)
if [[ $format_versions == *" $version "* ]]; then
  git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
  echo "formatting: clean (clang-format $version)"
else
  echo "formatting: skipped, clang-format $version is not one of$format_versions"
fi

version=$(major clang-tidy)
if [[ $tidy_versions == *" $version "* ]]; then
  git ls-files -z 'src/*.cpp' 'tools/*.cpp' | xargs -0 run-clang-tidy -quiet -p "$build" \
    -j "$(nproc)" >"$build/clang-tidy.log" 2>&1 ||
    { sed 's/\x1b\[[0-9;]*m//g' "$build/clang-tidy.log" | grep -E "error:|warning:" | sort -u
      exit 1; }
  echo "clang-tidy: clean (clang-tidy $version)"
else
  echo "clang-tidy: skipped, clang-tidy $version is not one of$tidy_versions"
fi
