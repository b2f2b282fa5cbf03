/* Puts the settings block at a fixed offset of the program file, inside the first (read-only)
   segment, behind a filler whose size the first link measures: qm_settings_pad_size is
   defined in front of this text by the build. */
SECTIONS
{
  .qm_settings_pad : { BYTE(0); . = qm_settings_pad_size; }
  .qm_settings : { KEEP(*(.qm_settings)) }
}
INSERT AFTER .rela.plt;
