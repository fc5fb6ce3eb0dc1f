#!/usr/bin/env bash
# Remakes the seed corpus in fuzz/corpus/ from logs of the generator (build/ must be built):
# pieces of a generated log, each after the choice bytes its target reads first.
set -euo pipefail
cd "$(dirname "$0")/.."
log=$(mktemp)
trap 'rm -f "$log"' EXIT
build/tools/hkdecoder-genlog --passes 1 --seed 7 --output "$log"
rm -rf fuzz/corpus
mkdir -p fuzz/corpus/{kiss_reader,kiss_framing,batch_decoder,config_file,limits_file,output_names,cli_options,live_link}
mkdir -p fuzz/corpus/{archive_url,archive_view}

piece() { dd if="$log" iflag=skip_bytes,count_bytes skip="$1" count="$2" status=none; }
for i in 0 1 2; do
    offset=$((i * 1500))
    # reader: mode (window / streaming / two files), cancel count, length of the first file
    { printf "\\x0$((i * 3))\\x00\\xe8\\x03"; piece "$offset" 1500; } >fuzz/corpus/kiss_reader/log$i
    # framing: number of cuts and their lengths
    { printf "\\x02\\x10\\x00\\x40\\x00"; piece "$offset" 1500; } >fuzz/corpus/kiss_framing/log$i
    # batch decoder: decimal separator and view, length of the first log
    { printf "\\x0$i\\x00\\x02"; piece "$offset" 1500; } >fuzz/corpus/batch_decoder/log$i
    # live link: number of cuts, each a length and whether the connection is lost after it
    { printf "\\x03\\x90\\x01\\x0$((i % 2))\\x20\\x00\\x01\\x00\\x02\\x00"; piece "$offset" 1500; } \
        >fuzz/corpus/live_link/log$i
done
printf 'IMAGE_PATH = /tmp/pictures/\r\nSCREENSHOT = YES\r\n' >fuzz/corpus/config_file/plain
printf '\xef\xbb\xbf# comment\nimage_path=pics/\nscreenshot = no\n' >fuzz/corpus/config_file/bom
cp examples/limits.ini fuzz/corpus/limits_file/example
printf 'CDH 1.5V = 1, 2, 3\nNo Such = 1,,,2\nEPS1 5V = x, , , 5\nRSSI = , -118, ,\n' \
    >fuzz/corpus/limits_file/bad_lines
printf '/tmp/pictures/\0/data/kss_pass1.kss\0/data/pass1.tlm' >fuzz/corpus/output_names/two
printf '\0.hidden.kss\0pass.1.kss' >fuzz/corpus/output_names/hidden
printf -- '--jsonl\0-\0--csv\0out.csv\0--view=3\0pass1.kss' >fuzz/corpus/cli_options/outputs
printf -- '--kiss-tcp\0[::1]:8001\0--record\0rec\0--stats\0rec/2026-12-13.kss' \
    >fuzz/corpus/cli_options/live
printf -- '--follow\0--limits\0limits.ini\0--tlm\0limits.ini\0a.kss' >fuzz/corpus/cli_options/limits
# archive URL: byte 0x01 stands for a password the target can recognise
printf 'postgresql://ann:\x01@db.example:5432/hk?sslmode=require' >fuzz/corpus/archive_url/userinfo
printf 'postgresql://db.example/hk?pass%%77ord=\x01&user=ann' >fuzz/corpus/archive_url/encoded_key
printf 'postgresql:///hk?host=/run/postgresql&password=pa#ss-\x01' >fuzz/corpus/archive_url/socket
printf 'host=db.example password=\x01 dbname=hk' >fuzz/corpus/archive_url/key_value
printf 'sqlite:/data/a:b@c.db' >fuzz/corpus/archive_url/file
# archive view: payloads at either end of every field's range and beside a 12-bit sign
for pair in 0000 ffff 8000 7fff 07ff 0800; do
    printf "$(printf '\\x%s\\x%s' "${pair:0:2}" "${pair:2:2}")%.0s" $(seq 123) \
        >fuzz/corpus/archive_view/fields_$pair
done
mkdir -p fuzz/corpus/{sids_form,share_spool}
# SiDS form: NORAD number, milliseconds, latitude and longitude (doubles), stamp, call sign, frame
printf '\x01\x00\xb9\x83\x15\x00\x0e\x2d\xb2\x9d\xef\x0e\x49\x40\x86\x38\xd6\xc5\x6d\x5c\x21\x40%s\0%s\0\x08\x00\xc0\xff' \
    '2026-03-02 23:06:40' 'DL1ABC' >fuzz/corpus/sids_form/plain
printf '\x01\x00\xb9\x83\xe8\x03\x01\x00\x00\x00\x00\x00\x00\x80\x00\x00\x00\x00\x00\x80\x66\xc0%s\0%s\0\x26\x00' \
    '2016-12-31 23:59:60.5' 'dl1abc-2 & co=%' >fuzz/corpus/sids_form/leap_second
# spool: operations, each a choice byte (high bit: a full disk) and what it takes
printf '\x00\x10\x00\x20\x03\x04\x05\x02\x50\x03\x06\x01\x05\x00\x07\x00\x10\x03\x83\x02\x00\x04' \
    >fuzz/corpus/share_spool/steps
printf '\x02\x90\x05\x03\x03\x86\x00\x00\x03\x05\x02\x90\x06\x00\x30\x00\x04' \
    >fuzz/corpus/share_spool/many
