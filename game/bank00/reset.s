; The reset routine: from the post-boot state, a restart vector or a soft reset to the main
; loop. Interrupts stay off and the LCD off while the work areas are cleared; 0xA000-0xA0FF,
; the battery-backed save records, are never touched.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0
.body $01E5, $0263
; The reset: LCD off, RAM from 0xA100 and HRAM cleared, stack and shadows set, then the main loop.
.entry func_01e5
    ld a, $01
    di
    ldh [rIF], a        ; a VBlank request, still pending when EI takes effect below
    ldh [rIE], a        ; VBlank only
.assert $01EC
    xor a
    ldh [rSCY], a
    ldh [rSCX], a
    ldh [rSTAT], a
    ldh [rSB], a
    ldh [rSC], a
    ld a, $80
    ldh [rLCDC], a      ; LCD on, every layer off
.wait_vblank:
    ldh a, [rLY]
    cp $94              ; line 148, inside vertical blank
    jr nz, .wait_vblank
    ld a, $03
    ldh [rLCDC], a      ; LCD off
    ld sp, $A8FF        ; the stack lives in cartridge RAM
    ld a, $0A
    ld [MBC_RAM_ENABLE], a ; cartridge RAM enabled
    ; 0xDFFF down to 0xA100: 0x3F passes of 256 bytes.
    xor a
    ld hl, $DFFF
    ld c, $3F
    ld b, $00
.clear_ram:
    ld [hl-], a
    dec b
    jr nz, .clear_ram
    dec c
    jr nz, .clear_ram
    ; 0xFEFF down to 0xFE00: OAM and the area after it.
    ld hl, $FEFF
    ld b, $00
.clear_oam:
    ld [hl-], a
    dec b
    jr nz, .clear_oam
    ; 0xFFFE down to 0xFF7F: all of HRAM, so the game state starts at 0.
    ld hl, $FFFE
    ld b, $80
.clear_hram:
    ld [hl-], a
    dec b
    jr nz, .clear_hram
    ld a, $93
    ld [sA27E], a       ; BGP shadow
    ld a, $D0
    ld [sA27F], a       ; OBP0 shadow
    ld a, $38
    ld [sA280], a       ; OBP1 shadow
    ; The OAM-DMA routine from ROM 0x2058-0x2061 into HRAM 0xFFA0-0xFFA9.
    ld c, low(hFFA0)
    ld b, $0A
    ld hl, $2058
.copy_dma:
    ld a, [hl+]
    ldh [c], a
    inc c
    dec b
    jr nz, .copy_dma
    call func_0327      ; both background maps filled with tile 0xFF
    ld a, $01
    ldh [rIE], a
    ld a, $07
    ldh [rWX], a
    ld a, $80
    ldh [rLCDC], a      ; LCD on, background, window and sprites off
    ei
    xor a
    ldh [rIF], a
    ldh [rWY], a
    ldh [rTMA], a
.assert $0261
    call func_207d      ; sound-driver start (leaves bank 4 selected)
.assert $0264           ; runs on into the main loop
.endbody
