#!/usr/bin/env python3
"""The documents against the tree, so that a fact the tree states is told
from it, not copied by hand:

- every project file or folder that README.md, CONTRIBUTING.md or the man
  page names (a word whose first part is one of the tree's top-level
  entries, such as tests/run-all.sh or names/outcome) exists;
- every preset they name (`--preset X`, "preset `X`", "`X` and `Y`
  presets") is one of CMakePresets.json's;
- every link into a document lands on a heading of it;
- README's table of the release's files names the packages of exactly the
  editions that packaging/editions.cmake declares;
- CONTRIBUTING's table of the suites holds the presets that tests/run-all.sh
  runs, in its order; its table of the workflows names every file of
  .github/workflows; its source layout names every folder of the tree,
  two levels down;
- bench/RESULTS.md is what bench/report.py writes from the figures kept in
  bench/results/.

    docs_test.py SOURCE_DIR
"""
import fnmatch
import json
import pathlib
import re
import subprocess
import sys
import unittest

ROOT = pathlib.Path(sys.argv.pop(1) if len(sys.argv) > 1 else ".").resolve()
DOCUMENTS = ["README.md", "CONTRIBUTING.md", "packaging/quorvel.1.in"]
# Made by a build or a release, not kept in the tree.
GENERATED = {"build", "dist"}
# Words that stand for a part of a name in a path: any name there.
PLACEHOLDERS = {"NAME", "EDITION", "PRESET", "VERSION", "ARCH", "BUILD", "PREFIX"}


def tracked_files():
    """The tree's files: git's list where there is one, else every file
    outside the build trees."""
    try:
        listing = subprocess.run(["git", "-C", str(ROOT), "ls-files", "-z"], check=True,
                                 capture_output=True).stdout.decode()
        files = [name for name in listing.split("\0") if name]
        if files:
            return files
    except (OSError, subprocess.CalledProcessError):
        pass
    return [str(p.relative_to(ROOT)) for p in ROOT.rglob("*")
            if p.is_file() and p.relative_to(ROOT).parts[0] not in GENERATED | {".git"}]


FILES = tracked_files()
FOLDERS = {str(pathlib.PurePosixPath(name).parents[i]) for name in FILES
           for i in range(len(pathlib.PurePosixPath(name).parts) - 1)}
TOP = {pathlib.PurePosixPath(name).parts[0] for name in FILES}


def text_of(document):
    text = (ROOT / document).read_text(encoding="utf-8")
    if document.endswith(".in"):  # roff: the escapes that stand for characters
        text = text.replace("\\e", "\\").replace("\\-", "-").replace("\\&", "")
    return text


def exists(path):
    """A file, a folder, a module (names/outcome for names/outcome.h and .cc)
    or a pattern that matches one; placeholders match any name."""
    path = path.rstrip("/")
    parts = ["*" if part in PLACEHOLDERS else part for part in path.split("/")]
    pattern = "/".join(parts)
    names = FILES + sorted(FOLDERS)
    if any(c in pattern for c in "*?["):
        return any(fnmatch.fnmatchcase(name, pattern) for name in names)
    module = "." not in parts[-1]
    return pattern in FOLDERS or any(
        name == pattern or (module and name.startswith(pattern + ".")) for name in FILES)


def project_paths(text):
    """The words of `text` that name a project file or folder: a slash in
    them, and their first part one of the tree's top-level entries."""
    for word in re.findall(r"[A-Za-z0-9_.*/+-]+", text):
        word = word.rstrip(".")
        first = word.split("/")[0]
        if "/" in word and first in TOP and first not in GENERATED:
            yield word


def presets_named(text):
    """The presets `text` names: `--preset X`, and the backticked names next
    to the word preset or presets ("preset `X`", "presets `X`, `Y` and `Z`",
    "the `X` and `Y` presets")."""
    names = re.findall(r"--preset[= ]+([A-Za-z0-9_-]+)", text)
    run = r"((?:`[a-z0-9][a-z0-9-]*`(?:,\s+|\s+and\s+|\s+or\s+)?)+)"
    for found in re.findall(r"\bpresets?\s+" + run, text) + re.findall(run + r"\s*presets?\b",
                                                                        text):
        names += re.findall(r"`([^`]+)`", found)
    return names


def slug(heading):
    """The anchor GitHub gives a heading."""
    text = re.sub(r"[`*_]|\[([^\]]*)\]\([^)]*\)", r"\1", heading.strip().lower())
    return re.sub(r"[^\w\- ]", "", text).replace(" ", "-")


def anchors(document):
    return {slug(line.lstrip("#")) for line in text_of(document).splitlines()
            if re.match(r"#{1,6} ", line)}


def first_table_after(text, heading):
    """The rows of the first table after the line `heading`, as lists of
    cells."""
    body = text.split(heading, 1)
    assert len(body) == 2, "no section " + heading
    rows = []
    for line in body[1].splitlines():
        if line.startswith("|"):
            rows.append([cell.strip() for cell in line.strip("|").split("|")])
        elif rows:
            break
    return rows[2:]  # without the header and its rule


class DocumentsNameWhatIsThere(unittest.TestCase):
    def test_every_project_path_exists(self):
        for document in DOCUMENTS:
            for path in sorted(set(project_paths(text_of(document)))):
                with self.subTest(document=document, path=path):
                    self.assertTrue(exists(path), f"{document} names {path}, not in the tree")

    def test_every_preset_named_is_one(self):
        presets = json.loads((ROOT / "CMakePresets.json").read_text())
        known = {p["name"] for kind in ("configurePresets", "workflowPresets")
                 for p in presets.get(kind, [])}
        for document in DOCUMENTS:
            for name in sorted(set(presets_named(text_of(document)))):
                with self.subTest(document=document, preset=name):
                    self.assertIn(name, known, f"{document} names preset {name}")

    def test_every_link_lands_on_a_heading(self):
        for document in ["README.md", "CONTRIBUTING.md"]:
            for target in re.findall(r"\]\(([^)\s]+)\)", text_of(document)):
                if re.match(r"[a-z]+:", target):
                    continue
                with self.subTest(document=document, link=target):
                    name, _, anchor = target.partition("#")
                    name = name or document
                    self.assertTrue((ROOT / name).exists(), f"{document} links to {name}")
                    if anchor and name.endswith(".md"):
                        self.assertIn(anchor, anchors(name), f"{document} links to {target}")


class ReadmeTellsTheRelease(unittest.TestCase):
    def test_which_file_names_every_editions_packages(self):
        editions = (ROOT / "packaging" / "editions.cmake").read_text()
        revision = re.search(r"set\(QUORVEL_DEB_REVISION (\d+)\)",
                             (ROOT / "packaging" / "tool.cmake").read_text()).group(1)
        packages = {"SHA256SUMS", "editions.txt", "quorvel-VERSION-buildinfo.txt"}
        for name, kind, rest in re.findall(r"^quorvel_edition\((\S+) (\S+) \S+ \S+(.*)\)$",
                                           editions, re.M):
            if kind == "windows":
                packages.add(f"quorvel-VERSION-{name}.zip")
            else:
                deb_arch = re.search(r"DEB_ARCH (\S+)", rest).group(1)
                packages |= {f"quorvel-VERSION-{name}.tar.gz",
                             f"quorvel_VERSION-{revision}_{deb_arch}.deb"}
        table = {name for row in first_table_after(text_of("README.md"), "### Which file")
                 for name in re.findall(r"`([^`]+)`", row[0])}
        self.assertEqual(table, packages, "README's Which file against packaging/editions.cmake")


class ContributingTellsTheTree(unittest.TestCase):
    text = text_of("CONTRIBUTING.md")

    def test_the_suites_are_run_alls(self):
        loop = re.search(r"^for preset in ([^;]+); do$", text_of("tests/run-all.sh"), re.M)
        self.assertIsNotNone(loop, "no preset loop in tests/run-all.sh")
        table = [row[0].strip("`") for row in first_table_after(self.text, "## The test suites")]
        self.assertEqual(table, loop.group(1).split(),
                         "CONTRIBUTING's suites against tests/run-all.sh's, in order")

    def test_the_workflows_table_names_every_workflow(self):
        table = {row[0].strip("`") for row in
                 first_table_after(self.text, "The workflows, in `.github/workflows/`:")}
        files = {pathlib.PurePosixPath(name).name for name in FILES
                 if name.startswith(".github/workflows/")}
        self.assertEqual(table, files)

    def test_the_layout_names_every_folder(self):
        block = re.search(r"## Source layout\n.*?```\n(.*?)```", self.text, re.S)
        self.assertIsNotNone(block, "no source layout block")
        named = set(re.findall(r"^([^\s]+/)", block.group(1), re.M))
        # Two levels down: deeper folders are their parent's business.
        folders = {folder + "/" for folder in FOLDERS if folder.count("/") <= 1}
        for folder in sorted(folders):
            with self.subTest(folder=folder):
                # A folder named inside it names it too.
                self.assertTrue(any(entry.startswith(folder) for entry in named),
                                "the source layout does not name " + folder)


class BenchResultsAreTheScripts(unittest.TestCase):
    def test_results_md_is_report_py_of_the_kept_figures(self):
        results = ROOT / "bench" / "results"
        written = subprocess.run([sys.executable, str(ROOT / "bench" / "report.py"), str(results)],
                                 check=True, capture_output=True, text=True).stdout
        self.assertEqual((ROOT / "bench" / "RESULTS.md").read_text(encoding="utf-8"), written,
                         "bench/RESULTS.md is not report.py's table of bench/results/")
        self.assertRegex(written, r"at commit [0-9a-f]{40}")


if __name__ == "__main__":
    unittest.main()
