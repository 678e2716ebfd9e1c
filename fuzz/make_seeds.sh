#!/usr/bin/env bash
# Writes the seed corpus of every fuzz target into fuzz/corpus/: the shipped catalog and the edge
# cases of the catalog's format. Crash inputs kept as regression cases live beside the seeds, named
# crash-*, and are never rewritten here.
#   fuzz/make_seeds.sh BUILD_DIR     (BUILD_DIR/generated/tail.bin: the tail the build appends)
set -euo pipefail
cd "$(dirname "$0")"
tail_bin="${1:?usage: $0 BUILD_DIR}/generated/tail.bin"
tail_length=$(( $(stat -c %s "$tail_bin") - 70 ))  # the 14 zero bytes and the banner's first 56
catalog=$(mktemp)
trap 'rm -f "$catalog"' EXIT
tail -c "$tail_length" "$tail_bin" > "$catalog"

# seed TARGET NAME HEADER-PRINTF-TEXT BODY-PRINTF-TEXT
seed() {
    mkdir -p "corpus/$1"
    { printf "$3"; printf "$4"; } > "corpus/$1/$2"
}
# seed_with_catalog TARGET NAME HEADER-PRINTF-TEXT
seed_with_catalog() {
    mkdir -p "corpus/$1"
    { printf "$3"; cat "$catalog"; } > "corpus/$1/$2"
}

M='\x15\x1C'  # an entry marker line's two bytes
e() { printf '%s\\r\\n%s\\r\\n%s\\r\\n%s\\r\\n%s\\r\\n' "$M" "$1" "$2" "$3" "$4"; }  # an entry, CR LF ended
e1=$(e welcome "the editors" "the editor speaks" 17)
e2=$(e "read me" "the editors" "keys and credits" 35)
long=$(printf 'x%.0s' $(seq 300))

for target in section_list entry_details; do
    # byte 0: the shell's section (0 intro ... 5 bb5); byte 1: the entry chosen in its list
    seed_with_catalog $target shipped-intro-1 '\x00\x00'
    seed_with_catalog $target shipped-arti-3 '\x01\x02'
    seed_with_catalog $target shipped-inter-2 '\x02\x01'
    seed_with_catalog $target shipped-packs-1 '\x03\x00'
    seed_with_catalog $target shipped-asc11-12 '\x04\x0B'
    seed_with_catalog $target shipped-bb5-7 '\x05\x06'
    seed $target empty '\x00\x00' ''
    seed $target eos-after-one-entry '\x00\x01' ".\\r\\nintro\\r\\n$e1""EOS\\r\\n$e2"
    seed $target eof-ends-the-search '\x00\x01' ".\\r\\nEOF\\r\\n$e1$e2"
    seed $target eof-last-line '\x00\x00' ".\\r\\n$e1""EOF\\r\\n"
    seed $target lf-only '\x00\x01' ".\\nintro\\n$M\\nwelcome\\nthe editors\\nspeaks\\n17\\n"
    seed $target cr-only '\x00\x01' ".\\rintro\\r$M\\rwelcome\\rthe editors\\rspeaks\\r17\\r"
    seed $target ctrl-z-middle '\x00\x01' ".\\r\\nintro\\r\\n$e1\\x1A$e2"
    seed $target long-lines '\x00\x00' "$long\\r\\nintro\\r\\n$(e "$long" "$long" "$long" 17)$e2"
    seed $target key-with-trailing-blank '\x00\x00' "intro \\r\\n$e1$e2"
    seed $target fewer-entries-than-count '\x00\x01' "intro\\r\\n$e1""arti\\r\\n$e2"
    seed $target count-12abc '\x00\x00' "intro\\r\\n$(e welcome eds speaks 12abc)$e2"
    seed $target count-forms '\x00\x01' "intro\\r\\n$(e a b c 300)$(e a b c -1)"
    seed $target count-hex '\x00\x01' "intro\\r\\n$(e a b c '$FF')$(e a b c '12 abc')"
    seed $target count-out-of-range '\x00\x00' "intro\\r\\n$(e a b c 2147483648)$e2"
    seed $target count-33-characters '\x00\x00' "intro\\r\\n$(e a b c 000000000000000000000000000000007)"
    seed $target empty-count-line '\x00\x00' "intro\\r\\n$M\\r\\na\\r\\nb\\r\\nc\\r\\n\\r\\n$e2"
    seed $target author-eos '\x00\x01' "intro\\r\\n$(e a EOS c 1)$e2"
    seed $target marker-as-title '\x00\x01' "intro\\r\\n$(e "$M" b c 1)$e2"
done

# text_file: byte 0 the number of operation bytes, then the operations (op % 4: 0 a line read with
# capacity index op / 4 of 1, 7, 30, 60, 78, 255; 1 the end-of-file test; 2 an integer read;
# 3 a reopening), then the file.
seed_with_catalog text_file shipped-catalog '\x00'
seed text_file empty '\x00' ''
seed text_file integer-forms '\x0A\x02\x02\x02\x02\x02\x02\x02\x02\x02\x02' \
    '206\r\n+12\r\n-2147483648\r\n$ff\r\n-$10\r\n12 abc\r\n  \t\r\n\r\n 7\r\n\x15\x1C\r\n42\r\n12abc\r\n2147483648\r\n'
seed text_file integer-limits '\x06\x02\x01\x02\x01\x02\x02' "$(printf '0%.0s' $(seq 33))7\r\n\$123456789\r\n\$\r\n-\r\n12\x1A34"
seed text_file capacities '\x07\x00\x04\x08\x0C\x10\x14\x03' "$long\r\n$long\r\nabcdefgh\r\nx\r\n"
seed text_file line-ends '\x03\x14\x01\x14' 'ab\ncd\r\n\nb\r\ra\r\r\nb\r\x1A\n'
seed text_file lf-only '\x00' 'intro\n\x15\x1C\nwelcome\n17\n'
seed text_file ctrl-z-middle '\x02\x14\x01' 'ab\x1Acd\r\n'
seed text_file across-the-read-ahead '\x00' "$(printf 's%.0s' $(seq 127))\r\nnext\r\n"

# extraction: the executable file itself ("HUGE" first: past 2 GiB, ending with the rest)
mkdir -p corpus/extraction
{ head -c 4096 /dev/zero | tr '\0' '\220'; cat "$tail_bin"; } > corpus/extraction/stand-in
cat "$catalog" > corpus/extraction/exactly-the-tail
tail -c $(( tail_length - 1 )) "$catalog" > corpus/extraction/one-byte-short
: > corpus/extraction/empty
printf 'MZ' > corpus/extraction/two-bytes
{ printf 'HUGE'; cat "$tail_bin"; } > corpus/extraction/huge
