#!/usr/bin/env python3
"""lazy-stubs: x86-64 stubs that open a shared library when one of its
functions is first called, not when the program starts.

    lazy-stubs.py --nm NM --objdump OBJDUMP --output FILE.S --failure TEXT LIBRARY...

For every function each LIBRARY exports under its default version, FILE.S
defines a hidden function of the same name: a jump through a slot of its
own. While the slot is empty (zero: the slots are in .bss, so a start
neither relocates nor writes them) the stub goes to its library's entry,
which saves the argument registers, asks sw_lazy_resolve (LazyResolver.cpp)
for the real function - the library is opened by its soname the first
time, the function looked up and written into the slot - then restores the
registers and jumps to it, so the call goes on as if it had been made to
the library itself. Later calls go straight through the slot.

TEXT begins the message that a library or function that cannot be found
ends the program with ("The screen cannot be drawn" for the drawing
libraries).

A program links FILE.S instead of the libraries: the libraries are no
longer among its needed ones, and a run that calls none of their functions
never maps them. Their data (variables, tables) cannot be reached this way: a program
that names a library's data does not link against the stubs.
"""
import argparse
import re
import subprocess
import sys


def soname(objdump, library):
    dump = subprocess.run([objdump, "-p", library], check=True, capture_output=True, text=True).stdout
    match = re.search(r"^\s*SONAME\s+(\S+)", dump, re.MULTILINE)
    if not match:
        sys.exit(f"lazy-stubs: {library} has no soname")
    return match.group(1)


def exported_functions(nm, library):
    """The functions LIBRARY exports under their default version."""
    listing = subprocess.run([nm, "-D", "--defined-only", "--format=posix", library],
                             check=True, capture_output=True, text=True).stdout
    names = []
    for line in listing.splitlines():
        fields = line.split()
        if len(fields) < 2 or fields[1] not in ("T", "W", "i"):
            continue
        name = fields[0]
        if "@" in name:
            # name@@VERSION is the default version; name@VERSION an older one.
            name, separator, _ = name.partition("@@")
            if not separator:
                continue
        if re.fullmatch(r"[A-Za-z_][A-Za-z0-9_]*", name) and name not in ("_init", "_fini"):
            names.append(name)
    return sorted(set(names))


ENTRY = """\
# The first call of any function of the library: %r11 holds the function's
# index. The frame is described (CFI) so that a debugger or a sanitizer's
# report can walk from the resolver back to the caller. The argument registers (and %al, the vector registers' count of a
# variable call) are kept across the resolver; the stack stays as the caller
# left it, so arguments passed on it reach the function unchanged.
\t.text
\t.p2align 4
\t.type {prefix}_entry, @function
{prefix}_entry:
\t.cfi_startproc
\tpushq %rbp
\t.cfi_def_cfa_offset 16
\t.cfi_offset %rbp, -16
\tmovq %rsp, %rbp
\t.cfi_def_cfa_register %rbp
\tsubq $192, %rsp
\tmovq %rdi, 0(%rsp)
\tmovq %rsi, 8(%rsp)
\tmovq %rdx, 16(%rsp)
\tmovq %rcx, 24(%rsp)
\tmovq %r8, 32(%rsp)
\tmovq %r9, 40(%rsp)
\tmovq %rax, 48(%rsp)
\tmovdqu %xmm0, 64(%rsp)
\tmovdqu %xmm1, 80(%rsp)
\tmovdqu %xmm2, 96(%rsp)
\tmovdqu %xmm3, 112(%rsp)
\tmovdqu %xmm4, 128(%rsp)
\tmovdqu %xmm5, 144(%rsp)
\tmovdqu %xmm6, 160(%rsp)
\tmovdqu %xmm7, 176(%rsp)
\tleaq {prefix}_library(%rip), %rdi
\tmovq %r11, %rsi
\tcall sw_lazy_resolve
\tmovq %rax, %r11
\tmovq 0(%rsp), %rdi
\tmovq 8(%rsp), %rsi
\tmovq 16(%rsp), %rdx
\tmovq 24(%rsp), %rcx
\tmovq 32(%rsp), %r8
\tmovq 40(%rsp), %r9
\tmovq 48(%rsp), %rax
\tmovdqu 64(%rsp), %xmm0
\tmovdqu 80(%rsp), %xmm1
\tmovdqu 96(%rsp), %xmm2
\tmovdqu 112(%rsp), %xmm3
\tmovdqu 128(%rsp), %xmm4
\tmovdqu 144(%rsp), %xmm5
\tmovdqu 160(%rsp), %xmm6
\tmovdqu 176(%rsp), %xmm7
\tleave
\t.cfi_def_cfa %rsp, 8
\tjmpq *%r11
\t.cfi_endproc
\t.size {prefix}_entry, .-{prefix}_entry
"""


def library_stubs(index, soname_, functions, failure):
    prefix = f".Lsw_lazy_{index}"
    out = [f"# {soname_}: {len(functions)} functions", ENTRY.format(prefix=prefix)]
    # Each function: the jump through its slot once it is filled, else the
    # way to the entry with the function's index. %r11 is free at a call:
    # it passes no argument and the callee need not keep it.
    for number, name in enumerate(functions):
        out.append(f"\t.p2align 4\n\t.globl {name}\n\t.hidden {name}\n\t.type {name}, @function\n"
                   f"{name}:\n\tmovq {prefix}_slots+{8 * number}(%rip), %r11\n\ttestq %r11, %r11\n"
                   f"\tjz 1f\n\tjmpq *%r11\n1:\n\tmovl ${number}, %r11d\n\tjmp {prefix}_entry\n"
                   f"\t.size {name}, .-{name}\n")
    # The slots, empty until their function is first called.
    out.append(f"\t.bss\n\t.p2align 3\n{prefix}_slots:\n\t.zero {8 * len(functions)}")
    # The names, one after the other, and where each starts.
    out.append(f"\t.section .rodata\n{prefix}_soname:\n\t.asciz \"{soname_}\"\n"
               f"{prefix}_failure:\n\t.asciz \"{failure}\"\n{prefix}_names:")
    out.extend(f"\t.asciz \"{name}\"" for name in functions)
    out.append(f"\t.p2align 2\n{prefix}_offsets:")
    offset = 0
    for name in functions:
        out.append(f"\t.long {offset}")
        offset += len(name) + 1
    # What sw_lazy_resolve is handed (struct SWLazyLibrary in LazyResolver.h).
    out.append(f"\t.data\n\t.p2align 3\n{prefix}_library:\n"
               f"\t.quad {prefix}_soname\n\t.quad {prefix}_names\n\t.quad {prefix}_offsets\n"
               f"\t.quad {prefix}_slots\n\t.quad {len(functions)}\n\t.quad 0\n\t.quad {prefix}_failure\n")
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--nm", default="nm")
    parser.add_argument("--objdump", default="objdump")
    parser.add_argument("--output", required=True)
    parser.add_argument("--failure", required=True)
    parser.add_argument("libraries", nargs="+")
    args = parser.parse_args()
    if not re.fullmatch(r"[A-Za-z0-9 ,.'-]+", args.failure):
        sys.exit("lazy-stubs: --failure takes plain words only")

    taken = set()
    parts = ["# Generated by tools/lazy-stubs/lazy-stubs.py: do not edit."]
    seen_sonames = set()
    for library in args.libraries:
        name = soname(args.objdump, library)
        if name in seen_sonames:
            continue
        seen_sonames.add(name)
        # A function two of the libraries export is taken from the first.
        functions = [f for f in exported_functions(args.nm, library) if f not in taken]
        taken.update(functions)
        if functions:
            parts.append(library_stubs(len(seen_sonames), name, functions, args.failure))
    parts.append('\t.section .note.GNU-stack,"",@progbits\n')
    with open(args.output, "w") as out:
        out.write("\n".join(parts))


if __name__ == "__main__":
    main()
