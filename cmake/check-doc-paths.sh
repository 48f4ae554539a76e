#!/usr/bin/env bash
# Checks that the repository's Markdown files name no absolute path: a clone
# has only what lies inside it.
#   check-doc-paths.sh REPOSITORY
set -euo pipefail
cd "${1:?usage: check-doc-paths.sh REPOSITORY}"
found=$(git ls-files -z -- '*.md' | xargs -0 -r grep -nE '`(/|~/)[^`]*`' || true)
if [ -n "$found" ]; then
  echo "Markdown naming a path outside the repository:"
  echo "$found"
  exit 1
fi
echo "no Markdown file names a path outside the repository"
