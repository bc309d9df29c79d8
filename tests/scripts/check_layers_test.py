#!/usr/bin/env python3
# Tests of scripts/check-layers on small trees written to a temporary folder: a clean tree passes, and each
# planted fault (upward or sideways include, cycle, unknown or missing name) fails with a line naming it.
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-layers")

# engine/core <- engine/ui <- framework/log; tools uses the group hgame_engine. The comment and the
# multi-line call are there to be read like the real CMakeLists files.
CLEAN = {
    "CMakeLists.txt": "# hgame_library(ignored DEPS nothing) in a comment\nadd_subdirectory(engine)\n",
    "engine/CMakeLists.txt": "add_subdirectory(core)\nhgame_library_group(hgame_engine hgame_engine_core\n"
    "  hgame_engine_ui)\n",
    "engine/core/CMakeLists.txt": "hgame_library(hgame_engine_core DEPS nlohmann_json::nlohmann_json ${CMAKE_DL_LIBS})\n",
    "engine/core/log.h": "#pragma once\n#include <string>\n",
    "engine/core/log.cpp": '#include "engine/core/log.h"\n',
    "engine/ui/CMakeLists.txt": "hgame_library(hgame_engine_ui\n  DEPS\n    hgame::engine_core  # the alias spelling\n)\n",
    "engine/ui/text.h": '#pragma once\n#include "engine/core/log.h"\n',
    "framework/log/CMakeLists.txt": "hgame_library(hgame_framework_log DEPS hgame_engine_ui)\n",
    "framework/log/c_log.h": '#pragma once\n#include "engine/ui/text.h"\n#include "engine/core/log.h"  // reached through engine_ui\n',
    "framework/log/c_log.cpp": '#include "framework/log/c_log.h"\n// #include "tools/pack.h" is only a comment\n',
    "tools/CMakeLists.txt": "hgame_library(hgame_tools DEPS hgame_engine)\n",
    "tools/pack.h": '#pragma once\n#include "engine/ui/text.h"\n',
    "tools/main/pack_main.cpp": '#include "tools/pack.h"\n',
    "tests/framework/c_log_test.cpp": '#include "framework/log/c_log.h"\n#include "tools/pack.h"\n',
    "tests/CMakeLists.txt": "hgame_library(hgame_not_a_library DEPS hgame_nothing)\n",
    "bench/x_bench.cpp": '#include "tools/pack.h"\n',
}


class CheckLayersTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="check-layers-")
        self.addCleanup(shutil.rmtree, self.root)
        for path, text in CLEAN.items():
            self.write(path, text)

    def write(self, path, text):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)

    def run_check(self):
        result = subprocess.run(
            [sys.executable, SCRIPT, "--root", self.root], capture_output=True, text=True, check=False
        )
        return result.returncode, result.stdout + result.stderr

    def assert_fails_with(self, *fragments):
        code, out = self.run_check()
        self.assertEqual(code, 1, out)
        for fragment in fragments:
            self.assertIn(fragment, out)
        return out

    def test_clean_tree_passes(self):
        code, out = self.run_check()
        self.assertEqual(code, 0, out)
        self.assertIn("4 libraries", out)

    def test_upward_include_fails(self):
        self.write("engine/core/log.cpp", '#include "engine/core/log.h"\n\n#include "framework/log/c_log.h"\n')
        self.assert_fails_with(
            'engine/core/log.cpp:3: #include "framework/log/c_log.h": hgame_engine_core -> hgame_framework_log: '
            "upward: hgame_framework_log depends on hgame_engine_core"
        )

    def test_sideways_include_fails(self):
        self.write("framework/log/c_log.cpp", '#include "tools/pack.h"\n')
        out = self.assert_fails_with(
            'framework/log/c_log.cpp:1: #include "tools/pack.h": hgame_framework_log -> hgame_tools: '
            "hgame_framework_log does not declare hgame_tools"
        )
        self.assertIn("framework/log/CMakeLists.txt", out)

    def test_angle_include_of_a_project_header_is_checked(self):
        self.write("engine/ui/text.cpp", "#include <tools/pack.h>\n#include <vector>\n")
        self.assert_fails_with("engine/ui/text.cpp:1: #include <tools/pack.h>: hgame_engine_ui -> hgame_tools")

    def test_cycle_fails(self):
        self.write("engine/core/CMakeLists.txt", "hgame_library(hgame_engine_core DEPS hgame_framework_log)\n")
        self.assert_fails_with(
            "cycle between libraries: hgame_engine_core -> hgame_framework_log -> hgame_engine_ui -> hgame_engine_core"
        )

    def test_cycle_through_a_group_fails(self):
        self.write("engine/core/CMakeLists.txt", "hgame_library(hgame_engine_core DEPS hgame::engine)\n")
        self.assert_fails_with("cycle between libraries: hgame_engine -> hgame_engine_core -> hgame_engine")

    def test_unknown_dependency_fails(self):
        self.write("tools/CMakeLists.txt", "hgame_library(hgame_tools DEPS hgame_engin)\n")
        self.assert_fails_with(
            "tools/CMakeLists.txt:1: hgame_tools depends on hgame_engin, which no CMakeLists.txt declares"
        )

    def test_library_including_test_code_fails(self):
        self.write("tools/pack.cpp", '#include "tests/framework/c_log_test.cpp"\n')
        self.assert_fails_with('tools/pack.cpp:1: #include "tests/framework/c_log_test.cpp": hgame_tools includes test')

    def test_include_that_is_no_root_path_fails(self):
        self.write("engine/ui/text.cpp", '#include "text.h"\n#include "engine/ui/../../tools/pack.h"\n')
        self.assert_fails_with(
            'engine/ui/text.cpp:1: #include "text.h": no such file from the repository root',
            'engine/ui/text.cpp:2: #include "engine/ui/../../tools/pack.h": not a plain path',
        )

    def test_file_outside_every_library_fails(self):
        self.write("launcher/game_start.cpp", '#include "engine/core/log.h"\n')
        self.assert_fails_with("launcher/game_start.cpp: belongs to no library")

    def test_two_libraries_in_one_folder_fail(self):
        self.write("tools/CMakeLists.txt", "hgame_library(hgame_tools DEPS hgame_engine)\nhgame_library(hgame_more)\n")
        self.assert_fails_with("tools/CMakeLists.txt:2: a second hgame_library in one folder")


if __name__ == "__main__":
    unittest.main(verbosity=2)
