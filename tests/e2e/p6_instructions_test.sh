#!/bin/sh
# Fails when the exe holds an instruction a P6-class processor (Pentium Pro/II, Celeron, Athlon) may lack:
# anything that uses an MMX or SSE register, and the MMX and SSE instructions that name none. CMOV and
# FCOMI, which the C runtime and the C++ library already use, are P6's own.
# Usage: p6_instructions_test.sh <objdump> <exe>
set -eu
objdump=$1 exe=$2
listing=$("$objdump" -d --no-show-raw-insn "$exe")
[ -n "$listing" ] || { echo "FAILED: $objdump disassembled nothing"; exit 1; }
beyond=$(printf '%s\n' "$listing" | grep -E \
  '%(mm|xmm|ymm|zmm)[0-9]|[[:space:]](emms|femms|[lms]fence|prefetch[a-z0-9]*|movnti|clflush|fisttp[a-z]*|ldmxcsr|stmxcsr)([[:space:]]|$)' ||
  true)
if [ -n "$beyond" ]; then
  echo "FAILED: $(printf '%s\n' "$beyond" | wc -l) instructions need more than a P6 processor, the first:"
  printf '%s\n' "$beyond" | head -n 20
  exit 1
fi
echo "every instruction of $exe runs on a P6 processor"
