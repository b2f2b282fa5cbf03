# Sourced by the commands in /usr/bin, with $templates set to this directory: the user's own
# copies of the programs, in ~/quillmar/ (drive C: is the home directory, so that is
# c:\quillmar\, where the shipped settings look for it). The settings live inside the program
# files, so each user needs copies of their own; they are laid out from the templates here at
# the first start, and again after the package was upgraded, carrying the user's settings into
# the new programs.
program_dir=${QUILLMAR_DRIVE_C:-$HOME}/quillmar
stamp=$program_dir/.templates

# The templates as this package installed them: an upgrade changes their sizes or times.
templates_now=$(cd "$templates" && stat -c '%n %s %Y' quillmar.exe setup.exe quilnote.exe \
  quilport.exe quillmar.hlp)
if [ ! -f "$program_dir/quillmar.exe" ] || [ "$(cat "$stamp" 2>/dev/null)" != "$templates_now" ]; then
  "$templates/lay_out.sh" "$templates" "$program_dir" "$templates/carry_settings"
  printf '%s\n' "$templates_now" >"$stamp"
fi
