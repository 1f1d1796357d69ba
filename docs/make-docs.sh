#!/usr/bin/env bash
# Writes the PDF documents of the Help menu from the groff sources beside this script.
# Needs groff (Debian package "groff"); the PDFs are kept in the repository, so the build does not.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
docs="$here/../resources/Docs"
mkdir -p "$docs/en"
pdf() { groff -ms -Tpdf -P-pa4 "$here/$1" > "$2"; }
pdf UserGuide.ms "$docs/en/Zeblin_User_Guide.pdf"
pdf QuickReference.ms "$docs/en/Zeblin_Quick_Reference.pdf"
pdf ReleaseNotes.ms "$docs/ReleaseNotes.pdf"
