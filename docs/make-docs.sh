#!/usr/bin/env bash
# Writes the PDF documents of the Help menu from the groff sources beside this script: first the
# pictures of the user guide (docs/screenshots.sh drives the built program), then the PDFs.
# Usage: docs/make-docs.sh [--no-pictures] [path/to/zeblin]
# Needs groff, ghostscript (ps2pdf), poppler-utils (pdfinfo, pdfseparate, pdfunite) and python3-pil;
# for the pictures also xvfb, xdotool, imagemagick and chromium. The PDFs are kept in the repository (resources/Docs), so the build does
# not need these.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
docs="$here/../resources/Docs"
pictures=1
if [ "${1:-}" = "--no-pictures" ]; then
    pictures=0
    shift
fi
if [ "$pictures" = 1 ]; then
    "$here/screenshots.sh" "${1:-$here/../build/bin/zeblin}" "${ZEBLIN_DOCS_DISPLAY:-:97}"
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# groff places pictures as EPS (PSPIC); the screenshots are PNG.
/usr/bin/python3 - "$here/images" "$work" <<'PY'
import glob, os, sys
from PIL import Image
for png in sorted(glob.glob(os.path.join(sys.argv[1], "*.png"))):
    name = os.path.splitext(os.path.basename(png))[0]
    Image.open(png).convert("RGB").save(os.path.join(sys.argv[2], name + ".eps"), "EPS")
PY

# A document's pages, and its table of contents (groff's ms prints it last, after the line
# "zeblin-body-pages N" that the source sends to the error output) moved in front of them.
pdf() {  # source, target
    (cd "$work" && groff -t -ms -Tps -dpaper=a4 -P-pa4 -I "$here" "$here/$1" > doc.ps 2> messages &&
        ps2pdf -sPAPERSIZE=a4 doc.ps "$2.tmp")
    if grep -v '^zeblin-body-pages ' "$work/messages" >&2; then
        echo "groff warned about $1" >&2
        exit 1
    fi
    local body total
    body="$(sed -n 's/^zeblin-body-pages \([0-9]*\)$/\1/p' "$work/messages")"
    if [ -n "$body" ]; then
        total="$(pdfinfo "$2.tmp" | sed -n 's/^Pages: *//p')"
        rm -f "$work"/page-*.pdf
        pdfseparate "$2.tmp" "$work/page-%d.pdf"
        local order=()
        for ((i = body + 1; i <= total; i++)); do order+=("$work/page-$i.pdf"); done
        for ((i = 1; i <= body; i++)); do order+=("$work/page-$i.pdf"); done
        pdfunite "${order[@]}" "$2.tmp"
    fi
    mv "$2.tmp" "$2"
    pdfinfo "$2" | sed -n "s/^Pages: */  $(basename "$2"): pages /p"
}
mkdir -p "$docs/en"
pdf UserGuide.ms "$docs/en/Zeblin_User_Guide.pdf"
pdf QuickReference.ms "$docs/en/Zeblin_Quick_Reference.pdf"
pdf ReleaseNotes.ms "$docs/ReleaseNotes.pdf"
