#!/usr/bin/env bash
# Accented letters from a real terminal to the exchange files: "Café Crème" typed into the add
# form arrives as UTF-8, shows as itself, is stored as code page 437 bytes (é 0x82, è 0x8A), and
# quilport.exe writes it as UTF-8 again.
source "$(dirname "$0")/lib.sh"

data="$work/c/quillmar/data"
make_drive
start "./quillmar.exe"
to_main_menu
keys 1
wait_for "There are no contacts!"
keys F4
wait_for "ADD CONTACTS"
keys -l "Café Crème"
wait_for "Café Crème"
keys Enter
for _ in $(seq 5); do keys Enter; done      # street, city, state, zip, phone
keys -l "José Muñoz"; keys Enter
for _ in $(seq 7); do keys Enter; done      # direct, fax, four dates, notes
keys Escape
wait_counter "1/1"
wait_for "José Muñoz"           # the contact person, as typed
keys Escape
wait_for "MAIN MENU"
keys Escape
wait_for "ENDED-0"
stop

head -c 11 "$data/contacts.dat" | od -An -tx1 | tr -s ' ' | grep -q '43 61 66 82 20 43 72 8a 6d 65 20' ||
  fail "the company is not stored as code page bytes: $(head -c 11 "$data/contacts.dat" | od -An -tx1)"
"$QUILPORT_EXE" export vcard -d "$data" -f contacts > "$work/out.vcf" || fail "export"
grep -q $'^ORG:Café Crème\r$' "$work/out.vcf" || fail "the card does not carry the UTF-8 name"
grep -q $'^FN:José Muñoz\r$' "$work/out.vcf" || fail "the card does not carry the contact"
echo "all cases passed"
