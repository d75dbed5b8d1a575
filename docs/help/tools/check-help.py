#!/usr/bin/env python3
"""Checks the operator's guide in docs/help before it ships.

Every link and image must resolve inside the guide (relative paths only, anchors that exist),
every page must be reachable from index.html, and each page must be usable with a screen
reader: lang="ru", a UTF-8 charset, a title, one h1, headings without skipped levels, an alt
text on every image, header cells in every table. Tags must balance, so a page renders the
same in every browser. Images are screenshots taken later by take-screenshots.sh: each one a
page shows must be one that script saves; with --require-images the files must also exist.

Usage: check-help.py [--require-images] [HELP_DIR]   (default: the folder above this script)
Exit status 0 when the guide is clean, 1 with one line per problem otherwise.
"""

import argparse
import re
import sys
from html.parser import HTMLParser
from pathlib import Path
from urllib.parse import unquote, urlsplit

VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "source",
        "track", "wbr"}


class Page(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.ids = {}            # id -> line
        self.links = []          # (href, line)
        self.images = []         # (src, alt or None, line)
        self.stylesheets = []    # (href, line)
        self.headings = []       # (level, line)
        self.problems = []       # (line, text)
        self.lang = None
        self.charset = None
        self.title = ""
        self.stack = []          # (tag, line)
        self.in_title = False
        self.table_has_th = []   # one flag per open table

    def handle_starttag(self, tag, attrs):
        line = self.getpos()[0]
        a = dict(attrs)
        if "id" in a:
            if a["id"] in self.ids:
                self.problems.append((line, f'id "{a["id"]}" is used twice'))
            self.ids[a["id"]] = line
        if tag == "html":
            self.lang = a.get("lang")
        elif tag == "meta" and "charset" in a:
            self.charset = a["charset"]
        elif tag == "title":
            self.in_title = True
        elif tag == "a" and "href" in a:
            self.links.append((a["href"], line))
        elif tag == "link" and a.get("rel") == "stylesheet":
            self.stylesheets.append((a.get("href", ""), line))
        elif tag == "img":
            self.images.append((a.get("src", ""), a.get("alt"), line))
        elif re.fullmatch(r"h[1-6]", tag):
            self.headings.append((int(tag[1]), line))
        elif tag == "table":
            self.table_has_th.append(False)
        elif tag == "th" and self.table_has_th:
            self.table_has_th[-1] = True
        if tag not in VOID:
            self.stack.append((tag, line))

    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)
        if tag not in VOID:
            self.stack.pop()

    def handle_endtag(self, tag):
        line = self.getpos()[0]
        if tag in VOID:
            return
        if tag == "title":
            self.in_title = False
        if tag == "table" and self.table_has_th:
            if not self.table_has_th.pop():
                self.problems.append((line, "a table without header cells (th)"))
        if not self.stack or self.stack[-1][0] != tag:
            opened = f"<{self.stack[-1][0]}> of line {self.stack[-1][1]}" if self.stack else "nothing"
            self.problems.append((line, f"</{tag}> closes {opened}"))
            # Resynchronise on the nearest matching open tag so one slip is reported once.
            for i in range(len(self.stack) - 1, -1, -1):
                if self.stack[i][0] == tag:
                    del self.stack[i:]
                    break
            return
        self.stack.pop()

    def handle_data(self, data):
        if self.in_title:
            self.title += data


def screenshot_names(script):
    """The PNG names take-screenshots.sh saves: the word after each `shot` or `grab`."""
    names = set()
    if script.exists():
        for line in script.read_text(encoding="utf-8").splitlines():
            m = re.match(r"\s*(?:shot|grab)\s+([A-Za-z0-9_-]+)\b", line)
            if m:
                names.add(m.group(1) + ".png")
    return names


def check(help_dir, require_images):
    problems = []
    pages = {}
    for path in sorted(help_dir.glob("*.html")):
        raw = path.read_bytes()
        try:
            text = raw.decode("utf-8")
        except UnicodeDecodeError as e:
            problems.append(f"{path.name}: not UTF-8 ({e})")
            continue
        page = Page()
        page.feed(text)
        page.close()
        pages[path.name] = page
        rel = path.name
        if not text.startswith("<!DOCTYPE html>"):
            problems.append(f"{rel}:1: does not begin with <!DOCTYPE html>")
        for line, msg in page.problems:
            problems.append(f"{rel}:{line}: {msg}")
        for tag, line in page.stack:
            problems.append(f"{rel}:{line}: <{tag}> is never closed")
        if page.lang != "ru":
            problems.append(f'{rel}: <html> needs lang="ru" (has {page.lang!r})')
        if (page.charset or "").lower() != "utf-8":
            problems.append(f'{rel}: needs <meta charset="utf-8">')
        if not page.title.strip():
            problems.append(f"{rel}: the page has no title")
        h1 = [line for level, line in page.headings if level == 1]
        if len(h1) != 1:
            problems.append(f"{rel}: needs exactly one h1 (has {len(h1)})")
        previous = 0
        for level, line in page.headings:
            if level > previous + 1:
                problems.append(f"{rel}:{line}: h{level} follows h{previous}, a level is skipped")
            previous = level
        if not any(href == "style.css" for href, _ in page.stylesheets):
            problems.append(f"{rel}: does not use style.css")

    shots = screenshot_names(help_dir / "tools" / "take-screenshots.sh")
    reachable = set()
    for name, page in pages.items():
        for href, line in page.links + page.stylesheets:
            parts = urlsplit(href)
            if parts.scheme or parts.netloc or href.startswith("/"):
                problems.append(f"{name}:{line}: {href} is not a relative link inside the guide")
                continue
            target = unquote(parts.path) or name
            file = (help_dir / target).resolve()
            if help_dir.resolve() not in file.parents:
                problems.append(f"{name}:{line}: {href} leads out of the guide")
                continue
            if not file.exists():
                problems.append(f"{name}:{line}: {href}: {target} does not exist")
                continue
            if target.endswith(".html"):
                reachable.add(target)
                if parts.fragment and parts.fragment not in pages[target].ids:
                    problems.append(f"{name}:{line}: {href}: no id \"{parts.fragment}\" in {target}")
        for src, alt, line in page.images:
            if alt is None or not alt.strip():
                problems.append(f"{name}:{line}: image {src} has no alt text")
            parts = urlsplit(src)
            if parts.scheme or parts.netloc or src.startswith("/") or not src.startswith("images/"):
                problems.append(f"{name}:{line}: image {src} must be a relative path under images/")
                continue
            image = src[len("images/"):]
            if image not in shots:
                problems.append(f"{name}:{line}: {src} is not saved by tools/take-screenshots.sh")
            if require_images and not (help_dir / src).exists():
                problems.append(f"{name}:{line}: {src} does not exist")

    if "index.html" not in pages:
        problems.append("index.html is missing")
    else:
        # Walk from the contents page; every page must be found.
        seen, todo = {"index.html"}, ["index.html"]
        while todo:
            for href, _ in pages[todo.pop()].links:
                target = unquote(urlsplit(href).path)
                if target in pages and target not in seen:
                    seen.add(target)
                    todo.append(target)
        for name in sorted(set(pages) - seen):
            problems.append(f"{name}: cannot be reached from index.html")
    return problems, len(pages)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--require-images", action="store_true",
                        help="fail when a screenshot a page shows has not been taken yet")
    parser.add_argument("help_dir", nargs="?", type=Path,
                        default=Path(__file__).resolve().parent.parent)
    args = parser.parse_args()
    problems, count = check(args.help_dir, args.require_images)
    for p in problems:
        print(p)
    if problems:
        print(f"check-help: {len(problems)} problem(s) in {count} page(s)", file=sys.stderr)
        return 1
    print(f"check-help: {count} pages, every link resolves")
    return 0


if __name__ == "__main__":
    sys.exit(main())
