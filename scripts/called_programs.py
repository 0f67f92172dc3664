# SPDX-License-Identifier: MIT
"""Finds the programs, data files and Python modules that the tests and
scripts call, and names each one that no list in scripts/packages/
installs: neither a package listed there, nor one those depend on, nor one
every Debian root has (Essential or Priority required).

A call is read, without running anything, as the first word of a command: of
a shell line or of each piece of it between `|`, `;`, `&&`, `(`, `$(` and
the like, and of each string literal in C++ and Python of more than one word
(what the tests hand to a shell) or naming a path, and the tools the tests
look for (`NeedTool`, `HaveTool`), and the programs a CMakeLists.txt finds.
Such a word counts when it names a program in /usr/bin, /usr/sbin, /bin or
/sbin, or anywhere on PATH. An absolute path to an existing file under /usr
(a program or a data file; not a configuration file in /etc, which the
machine's set-up writes) and a Python `import` count too. A word that names
no program here cannot be judged: the test that calls it fails or skips, and
CI says so.

usage: called_programs.py [--lists DIR] PATH...  (files or directories)
"""
import os
import re
import shutil
import subprocess
import sys

SYSTEM_DIRS = ["/usr/bin", "/usr/sbin", "/bin", "/sbin"]
SOURCE_SUFFIXES = (".sh", ".cpp", ".h", ".py", ".bash")
# Words that start a command and run the next word: the shell's own, and
# programs that run another (those are calls themselves too).
PREFIXES = {"if", "then", "else", "elif", "do", "while", "until", "!", "exec", "command", "builtin", "time",
            "$sudo"}
RUNNERS = {"env", "sudo", "nohup", "timeout", "taskset", "xargs", "nice", "setpriv", "unshare", "xvfb-run",
           "fakeroot", "chroot", "flock"}
SEPARATORS = re.compile(r"\|\||&&|\$\(|[|;&(){}`]")
WORD = re.compile(r"^(?:[A-Za-z][A-Za-z0-9._+-]*|/[A-Za-z0-9._+/-]+)$")


def installed_packages():
    """Installed packages: name -> (depends, provides, essential or required)."""
    out = subprocess.run(["dpkg-query", "-W", "-f",
                          "${Package}\t${Status}\t${Essential}\t${Priority}\t${Pre-Depends}, ${Depends}\t${Provides}\n"],
                         capture_output=True, text=True, check=True).stdout
    packages = {}
    for line in out.splitlines():
        name, status, essential, priority, depends, provides = (line.split("\t") + [""] * 6)[:6]
        if not status.endswith(" installed"):
            continue
        alternatives = [[re.split(r"[ :(]", a.strip())[0] for a in group.split("|") if a.strip()]
                        for group in depends.split(",") if group.strip()]
        provided = [re.split(r"[ (]", p.strip())[0] for p in provides.split(",") if p.strip()]
        packages[name] = (alternatives, provided, essential == "yes" or priority == "required")
    return packages


def listed(lists_dir):
    names = set()
    for entry in sorted(os.listdir(lists_dir)):
        if entry.endswith(".txt"):
            with open(os.path.join(lists_dir, entry)) as f:
                names.update(w for w in (line.strip() for line in f) if w and not w.startswith("#"))
    return names


def covered(lists_dir):
    """Every package the lists bring: the listed ones, what they depend on, and the base of every root."""
    packages = installed_packages()
    providers = {}
    for name, (_, provided, _) in packages.items():
        for p in provided:
            providers.setdefault(p, []).append(name)
    todo = [n for n, (_, _, base) in packages.items() if base] + ["apt"] + sorted(listed(lists_dir))
    seen = set()
    while todo:
        name = todo.pop()
        for real in [name] if name in packages else providers.get(name, []):
            if real in seen:
                continue
            seen.add(real)
            for group in packages[real][0]:
                todo.extend(group)
    return seen


def owners():
    """Installed file -> its packages, /bin and /usr/bin taken as one (the merged /usr)."""
    info = "/var/lib/dpkg/info"
    result = {}
    for entry in os.listdir(info):
        if not entry.endswith(".list"):
            continue
        package = entry[:-5].split(":")[0]
        with open(os.path.join(info, entry), errors="replace") as f:
            for line in f:
                result.setdefault(merged(line.rstrip("\n")), set()).add(package)
    return result


def merged(path):
    for top in ("/bin/", "/sbin/", "/lib/", "/lib64/"):
        if path.startswith(top):
            return "/usr" + path
    return path


def owner_of(path, files):
    """The packages that install path, following the links (alternatives) until one does."""
    for _ in range(8):
        found = files.get(merged(path))
        if found:
            return found
        if not os.path.islink(path):
            return set()
        path = os.path.join(os.path.dirname(path), os.readlink(path))
    return set()


def without_comments(text, suffix):
    if suffix in (".cpp", ".h"):
        return re.sub(r"//[^\n]*|/\*.*?\*/", " ", text, flags=re.S)
    return text


def literals(text, suffix):
    """The string literals of C++ or Python source, with their lines."""
    if suffix in (".cpp", ".h"):
        pattern = re.compile(r'R"([^(]*)\((.*?)\)\1"|"((?:[^"\\\n]|\\.)*)"', re.S)
    else:
        pattern = re.compile(r'"""(.*?)"""|\'\'\'(.*?)\'\'\'|"((?:[^"\\\n]|\\.)*)"|\'((?:[^\'\\\n]|\\.)*)\'', re.S)
    for m in pattern.finditer(text):
        body = next((g for g in m.groups()[1 if suffix in (".cpp", ".h") else 0:] if g is not None), "")
        yield text.count("\n", 0, m.start()) + 1, body


def shell_lines(text):
    """The lines of a shell script, comments and here-documents left out."""
    end = None
    for number, line in enumerate(text.splitlines(), 1):
        if end is not None:
            if line.strip() == end:
                end = None
            continue
        here = re.search(r"<<-?\s*['\"]?([A-Za-z_]+)['\"]?", line)
        if here:
            end = here.group(1)
        yield number, re.sub(r"(^|\s)#.*$", "", line)


def first_words(piece, functions):
    """The first word of each command in a piece of shell."""
    for command in SEPARATORS.split(piece):
        for word in command.split():
            word = word.strip("'\"")
            if re.match(r"^[A-Za-z_][A-Za-z0-9_]*=", word) or word in PREFIXES or word.startswith("-") \
                    or word.isdigit() or word in functions:
                continue
            if word in RUNNERS or os.path.basename(word) in RUNNERS:
                yield word
                continue
            if WORD.match(word):
                yield word
            break


def calls(path):
    """(line, word) for every command word in one source file."""
    suffix = os.path.splitext(path)[1]
    with open(path, errors="replace") as f:
        text = f.read()
    if os.path.basename(path) == "CMakeLists.txt":
        for m in re.finditer(r"find_program\(\s*\w+\s+(?:NAMES\s+)?([A-Za-z][\w.+-]*)", text):
            yield text.count("\n", 0, m.start()) + 1, m.group(1)
        return
    if suffix not in (".cpp", ".h", ".py"):
        functions = set(re.findall(r"^\s*([A-Za-z_][A-Za-z0-9_-]*)\s*\(\)", text, re.M))
        for number, line in shell_lines(text):
            for word in first_words(line, functions):
                yield number, word
        return
    text = without_comments(text, suffix)
    for number, body in literals(text, suffix):
        # A literal of one word is data (a keyword, a file mode), unless it
        # is a path or a tool a test looks for.
        if len(body.split()) > 1 or body.startswith("/"):
            for word in first_words(body, set()):
                yield number, word
    for m in re.finditer(r"\b(?:NeedTools?|HaveTool)\(\s*\{?((?:\s*\"[^\"]*\"\s*,?)+)", text):
        for tool in re.findall(r'"([^"]*)"', m.group(1)):
            yield text.count("\n", 0, m.start()) + 1, tool
    if suffix == ".py":
        for m in re.finditer(r"^\s*(?:import|from)\s+([A-Za-z_][A-Za-z0-9_]*)", text, re.M):
            yield text.count("\n", 0, m.start()) + 1, "python3:" + m.group(1)


def sources(paths):
    for top in paths:
        if os.path.isfile(top):
            yield top
            continue
        for directory, subdirs, names in os.walk(top):
            subdirs[:] = sorted(d for d in subdirs if not d.startswith("build") and d not in ("corpus", "regressions"))
            for name in sorted(names):
                full = os.path.join(directory, name)
                if name.endswith(SOURCE_SUFFIXES) or name == "CMakeLists.txt":
                    yield full
                elif "." not in name and os.access(full, os.X_OK):
                    with open(full, errors="replace") as f:
                        if re.match(r"#!.*\b(ba)?sh\b", f.readline()):
                            yield full


class Judge:
    def __init__(self, lists_dir):
        self.covered = covered(lists_dir)
        self.files = owners()
        self.builtins = set(subprocess.run(["bash", "-c", "compgen -b; compgen -k"], capture_output=True,
                                           text=True).stdout.split())
        self.seen = {}

    def verdict(self, word):
        """None when the lists install what word names, else why not."""
        if word not in self.seen:
            self.seen[word] = self._verdict(word)
        return self.seen[word]

    def _verdict(self, word):
        if word.startswith("python3:"):
            return self._module(word[len("python3:"):])
        if word.startswith("/"):
            if not os.path.exists(word) or os.path.isdir(word) or not word.startswith(("/usr/", "/bin/", "/sbin/", "/lib")):
                return None
            return self._owned(word, word)
        if word in self.builtins or word.startswith("norvane"):
            return None
        for d in SYSTEM_DIRS:
            candidate = os.path.join(d, word)
            if os.path.isfile(candidate) and os.access(candidate, os.X_OK):
                return self._owned(word, candidate)
        elsewhere = shutil.which(word)
        if elsewhere:
            return f"found only at {elsewhere}, which no Debian package installs"
        return None

    def _owned(self, word, path):
        packages = owner_of(path, self.files)
        if not packages:
            return f"{path} comes from no Debian package (installed by hand)"
        if packages & self.covered:
            return None
        return f"{path} comes from {', '.join(sorted(packages))}, which no list in scripts/packages/ installs"

    def _module(self, module):
        if not os.path.exists("/usr/bin/python3"):
            return None
        found = subprocess.run(["/usr/bin/python3", "-c",
                                "import importlib.util, sys\n"
                                "s = importlib.util.find_spec(sys.argv[1])\n"
                                "print(s.origin if s and s.origin else '')", module],
                               capture_output=True, text=True).stdout.strip()
        if not found or not found.startswith("/"):
            return None  # built in, or one of ours
        return self._owned("python3:" + module, found)


def main(argv):
    lists_dir = os.path.join(os.path.dirname(os.path.abspath(__file__)), "packages")
    if len(argv) >= 2 and argv[0] == "--lists":
        lists_dir, argv = argv[1], argv[2:]
    judge = Judge(lists_dir)
    found = 0
    for path in sources(argv):
        for number, word in calls(path):
            why = judge.verdict(word)
            if why:
                name = word.replace("python3:", "the Python module ")
                print(f"{path}:{number}: calls {name}: {why}")
                found += 1
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
