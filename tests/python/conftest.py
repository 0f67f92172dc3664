# SPDX-License-Identifier: MIT
# The module from the build tree, norvane-iptc beside it, the test photos.
import os
import subprocess

import pytest

BIN = os.environ["NORVANE_BIN"]
FIXTURES = os.environ["NORVANE_FIXTURES"]
TOOL = os.path.join(BIN, "norvane-iptc")


def run_tool(*args, input=None, cwd=None):
    return subprocess.run([TOOL, *args], input=input, capture_output=True, text=True, cwd=cwd)


@pytest.fixture
def fixtures():
    return sorted(os.path.join(FIXTURES, f) for f in os.listdir(FIXTURES) if f.endswith(".jpg"))
