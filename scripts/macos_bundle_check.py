#!/usr/bin/env python3
"""Checks a macOS build folder configured by check-macos-bundle.sh.

usage: macos_bundle_check.py default|universal|renamed <build folder>

Reads what CMake generated (the bundle's Info.plist, PkgInfo and exported-
symbols list, the Ninja build graph and the install script) and fails with
every difference from the bundle a Mac should get.
"""
import functools
import plistlib
import re
import shlex
import subprocess
import sys
from pathlib import Path
from xml.parsers.expat import ExpatError

EXPECTED_PLIST = {
    "CFBundleDevelopmentRegion": "en",
    "CFBundleExecutable": "Pendula",
    "CFBundleIdentifier": "com.lirexmusic.pendula",
    "CFBundleInfoDictionaryVersion": "6.0",
    "CFBundleName": "Pendula",
    "CFBundlePackageType": "BNDL",
    "CFBundleSignature": "????",
    "CFBundleShortVersionString": "0.0.0",
    "CFBundleVersion": "0.0.0",
    "LSMinimumSystemVersion": "11.0",
    "NSHumanReadableCopyright": "Copyright Lirex Music",
}
FRAMEWORKS = ["CoreFoundation", "Foundation", "AppKit", "WebKit"]
# Sources of one platform: those named *_mac.* must be built for macOS, those
# named *_linux.* or *_x11.* must not, nor these Linux-only ones.
LINUX_SOURCES = [
    "sdk/module_entry.cpp", "banks/sha256_openssl.cpp", "subprocess/helper_process.cpp",
    "editor/web_view_helper/main.cpp", "banks/hosted_bank_helper/main.cpp", "tools/x11host/main.cpp",
]
LINUX_ONLY_LIBRARIES = ["curl", "archive", "crypto", "gtk", "webkit", "X11", "xcb"]

failures = []


def expect(condition, message):
    if not condition:
        failures.append(message)


def ninja(build, *args):
    return subprocess.run(["ninja", "-C", str(build), "-t", *args], check=True, capture_output=True,
                          text=True).stdout


@functools.cache
def outputs(build):
    """Every output of the build graph."""
    return [line.split(": ")[0] for line in ninja(build, "targets", "all").splitlines()]


def object_files(build):
    """Object file of each source (path relative to the repository) in the build graph."""
    objects = {}
    for output in outputs(build):
        # <folder>/CMakeFiles/<target>.dir/<path in the folder>.o
        match = re.fullmatch(r"(?:(\S*)/)?CMakeFiles/[^/]+\.dir/(\S+)\.o", output)
        if match:
            objects[f"{match.group(1)}/{match.group(2)}" if match.group(1) else match.group(2)] = output
    return objects


def read_plist(bundle):
    """The bundle's Info.plist, or an empty one after recording why it cannot be read."""
    path = bundle / "Contents" / "Info.plist"
    try:
        with path.open("rb") as file:
            return plistlib.load(file, fmt=plistlib.FMT_XML)
    except (OSError, plistlib.InvalidFileException, ExpatError) as error:
        failures.append(f"{path}: not a readable XML property list ({error})")
        return {}


def check_plist(bundle):
    plist = read_plist(bundle)
    if not plist:
        return
    for key, value in EXPECTED_PLIST.items():
        expect(plist.get(key) == value, f"Info.plist {key} is {plist.get(key)!r}, expected {value!r}")
    extra = sorted(set(plist) - set(EXPECTED_PLIST))
    expect(not extra, f"Info.plist has unexpected keys {extra}")


def check_module(build, prefix):
    bundle = build / "Pendula.vst3"
    check_plist(bundle)
    expect((build / "module" / "Pendula.PkgInfo").read_bytes() == b"BNDL????", "PkgInfo is not exactly BNDL????")

    symbols = (build / "module" / "exports.txt").read_text().splitlines()
    expected = ["_GetPluginFactory", "_bundleEntry", "_bundleExit", "_lirex*", f"_{prefix}*"]
    expect(symbols == expected, f"exported-symbols list is {symbols}, expected {expected}")

    executable = "Pendula.vst3/Contents/MacOS/Pendula"
    query = ninja(build, "query", executable)
    expect("module/exports.txt" in query, "the module is not relinked when its export list changes")
    expect("Pendula.vst3/Contents/Resources/ui/manifest.json" in query,
           "the module (and so its signature) does not follow a change of the editor page")

    steps = ninja(build, "commands", "-s", executable).strip().split(" && ")
    link = next((step for step in steps if " -o " + executable in step), "")
    expect(link, f"no link command writes {executable}")
    words = shlex.split(link)
    expect("-bundle" in words, "the module is not linked as a loadable bundle (-bundle)")
    expect("-exported_symbols_list" in words and str(build / "module" / "exports.txt") in words,
           "the link does not pass the exported-symbols list")
    for gnu_option in ("--version-script", "--no-undefined"):
        expect(gnu_option not in link, f"the link passes the GNU linker option {gnu_option}")
    for framework in FRAMEWORKS:
        expect(f"-framework {framework}" in link, f"the module does not link the {framework} framework")
    for library in LINUX_ONLY_LIBRARIES:
        expect(not re.search(rf"(-l|/lib){library}", link), f"the module links the Linux-only library {library}")

    # After the link, in this order: PkgInfo, moduleinfo.json, the signature.
    after = [step for step in steps[steps.index(link) + 1:] if not step.startswith("cd ")] if link else []
    expected_after = [
        f"copy_if_different {build}/module/Pendula.PkgInfo {bundle}/Contents/PkgInfo",
        f"pendula-moduleinfo {bundle} {bundle}/Contents/Resources/moduleinfo.json",
        f"codesign --force --sign - {bundle}",
    ]
    expect(len(after) == len(expected_after) and all(
        step.endswith(tail) for step, tail in zip(after, expected_after)),
        "after the link the steps are\n    " + "\n    ".join(after) + "\n  expected them to end in\n    "
        + "\n    ".join(expected_after))

    install = (build / "module" / "cmake_install.cmake").read_text()
    expect("$ENV{HOME}/Library/Audio/Plug-Ins/VST3" in install, "install does not go to ~/Library/Audio/Plug-Ins/VST3")


def platform_sources(root, suffixes):
    """The repository's product sources (tests aside) whose names end in one of suffixes."""
    tracked = subprocess.run(["git", "-C", str(root), "ls-files"], check=True, capture_output=True,
                             text=True).stdout.splitlines()
    return sorted(path for path in tracked if path.endswith(suffixes) and not path.startswith("tests/"))


def check_sources(build, root):
    objects = object_files(build)
    mac_sources = platform_sources(root, ("_mac.cpp", "_mac.mm"))
    expect("sdk/module_entry_mac.cpp" in mac_sources, "no macOS sources found in the tree")
    for source in mac_sources:
        expect(source in objects, f"{source} is not built for macOS")
    for source in platform_sources(root, ("_linux.cpp", "_x11.cpp")) + LINUX_SOURCES:
        expect(source not in objects, f"{source} is built for macOS")
    for source in (source for source in mac_sources if source.endswith(".mm") and source in objects):
        command = ninja(build, "commands", "-s", objects[source])
        expect("-fobjc-arc" in command and "-x objective-c++" in command,
               f"{source} is not compiled as Objective-C++ under ARC")


def check_fixtures(build):
    for fixture in ("EffectOnly", "ClickInstrument"):
        bundle = build / "tests" / "integration" / "render_tool" / f"{fixture}.vst3"
        plist = read_plist(bundle)
        expect(plist.get("CFBundleExecutable") == fixture, f"fixture {fixture}: wrong CFBundleExecutable")
        binary = f"tests/integration/render_tool/{fixture}.vst3/Contents/MacOS/{fixture}"
        expect(binary in outputs(build), f"fixture {fixture} is not built as {binary}")


def kernel_compile_command(build):
    return ninja(build, "commands", "-s", object_files(build)["kernel/voice_mix.cpp"])


def compile_architectures(build):
    return re.findall(r"-arch (\S+)", kernel_compile_command(build))


def kernel_prefix(build):
    header = (build / "generated" / "pendula" / "build_settings.h").read_text()
    return re.search(r'PENDULA_KERNEL_PREFIX "([^"]+)"', header).group(1)


def main():
    mode, build = sys.argv[1], Path(sys.argv[2]).resolve()
    avx2 = "kernel/voice_mix_avx2.cpp" in object_files(build)
    if mode == "default":
        check_module(build, kernel_prefix(build))
        check_sources(build, Path(__file__).resolve().parent.parent)
        check_fixtures(build)
        expect(compile_architectures(build) == ["arm64"], f"compiled for {compile_architectures(build)}, not arm64")
        expect("-mmacosx-version-min=11.0" in kernel_compile_command(build),
               "the deployment target is not macOS 11.0")
        expect(not avx2, "the arm64 build compiles the AVX2 loops")
    elif mode == "renamed":
        plist = read_plist(build / "Pendula.vst3")
        expect(plist.get("CFBundleIdentifier") == "com.example.synth",
               f"CFBundleIdentifier {plist.get('CFBundleIdentifier')!r} does not follow PENDULA_MODULE_ID")
        exports = (build / "module" / "exports.txt").read_text()
        expect(f"_{kernel_prefix(build)}*" in exports and "com_example_synth" in kernel_prefix(build),
               "the exported kernel prefix does not follow PENDULA_MODULE_ID")
    else:
        archs = compile_architectures(build)
        expect(archs == ["arm64", "x86_64"], f"the universal build compiles for {archs}")
        expect(avx2, "the universal build lacks the AVX2 loops of its x86_64 slice")
    for failure in failures:
        print(f"FAIL: {failure}", file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
