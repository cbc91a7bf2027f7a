; The reset routine: from the post-boot state, a restart vector or a soft reset to the main
; loop. Interrupts stay off and the LCD off while the work areas are cleared; 0xA000-0xA0FF,
; the battery-backed save records, are never touched.
.bank 0
.body $01e5, $0263
.entry func_01e5
    ld a, $01
    di
    ldh [$ff0f], a      ; a VBlank request, still pending when EI takes effect below
    ldh [$ffff], a      ; VBlank only
.assert $01ec
    xor a
    ldh [$ff42], a      ; SCY
    ldh [$ff43], a      ; SCX
    ldh [$ff41], a      ; STAT
    ldh [$ff01], a      ; SB
    ldh [$ff02], a      ; SC
    ld a, $80
    ldh [$ff40], a      ; LCD on, every layer off
.wait_vblank:
    ldh a, [$ff44]
    cp $94              ; line 148, inside vertical blank
    jr nz, .wait_vblank
    ld a, $03
    ldh [$ff40], a      ; LCD off
    ld sp, $a8ff        ; the stack lives in cartridge RAM
    ld a, $0a
    ld [$0000], a       ; cartridge RAM enabled
    ; 0xDFFF down to 0xA100: 0x3F passes of 256 bytes.
    xor a
    ld hl, $dfff
    ld c, $3f
    ld b, $00
.clear_ram:
    ld [hl-], a
    dec b
    jr nz, .clear_ram
    dec c
    jr nz, .clear_ram
    ; 0xFEFF down to 0xFE00: OAM and the area after it.
    ld hl, $feff
    ld b, $00
.clear_oam:
    ld [hl-], a
    dec b
    jr nz, .clear_oam
    ; 0xFFFE down to 0xFF7F: all of HRAM, so the game state starts at 0.
    ld hl, $fffe
    ld b, $80
.clear_hram:
    ld [hl-], a
    dec b
    jr nz, .clear_hram
    ld a, $93
    ld [$a27e], a       ; BGP shadow
    ld a, $d0
    ld [$a27f], a       ; OBP0 shadow
    ld a, $38
    ld [$a280], a       ; OBP1 shadow
    ; The OAM-DMA routine from ROM 0x2058-0x2061 into HRAM 0xFFA0-0xFFA9.
    ld c, $a0
    ld b, $0a
    ld hl, $2058
.copy_dma:
    ld a, [hl+]
    ldh [c], a
    inc c
    dec b
    jr nz, .copy_dma
    call $0327          ; both background maps filled with tile 0xFF
    ld a, $01
    ldh [$ffff], a
    ld a, $07
    ldh [$ff4b], a      ; WX
    ld a, $80
    ldh [$ff40], a      ; LCD on, background, window and sprites off
    ei
    xor a
    ldh [$ff0f], a
    ldh [$ff4a], a      ; WY
    ldh [$ff06], a      ; TMA
.assert $0261
    call $207d          ; sound-driver start (leaves bank 4 selected)
.assert $0264           ; runs on into the main loop
.endbody
