; The event-script interpreter. A script (bank 05, table at 05:4125) runs to its end marker
; inside one call from the main loop, one command per frame; meanwhile the main loop, and with
; it the game state and the joypad, stands still.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0

.body $20A4, $2201
; The event-script step: runs the pending script to its end, one command per frame, or resets.
.entry func_20a4
    ld a, [sA28E]
    ld b, a
    ld a, [sA28F]
    or b
    jp z, .end
    ; The sprites drawn before the objects stay as they are for the whole script: the entries
    ; after them go, one frame passes, and the buffer goes to OAM once (the VBlank handler
    ; makes no OAM DMA while a script runs).
    ld a, [sA264]
    ldh [hFF8D], a
.assert $20B4
    call func_2cff
    call func_2728
    call hFFA0
    ld a, $05
    ld [sA24E], a
    ld [MBC_BANK], a
    ld a, [sA28E]       ; the script's start from the table, the number doubled in 16 bits
    ld c, a
    ld b, $00
    sla c
    rl b
    ld hl, $4125
    add hl, bc
    ld a, [hl+]
    ld h, [hl]
    ld l, a
.command:
    ld a, $05           ; a command may have mapped another bank
    ld [sA24E], a
    ld [MBC_BANK], a
    ld a, [hl]
    cp $FF
    jp z, .end_marker
    and $F0
    cp $20
    jr nz, .not_20
    ; 0x2n: a countdown of 0x0160 frames, the tile animation off.
    ld a, $0F
    ld [sA28B], a
    ld a, $01
    ld [sA267], a
    ld a, $60
    ld [sA266], a
    ld a, $00
    ld [sA299], a
    ld a, $00
    ld [sA271], a
    ld a, $00
    ld [sA272], a
    inc hl
    jp .next
.not_20:
    cp $80
    jr nz, .not_80
    ld a, [hl]
    and $0F
    or $F0
    ld [sA2E0], a
    inc hl
    jp .next
.not_80:
    cp $30
    jr nz, .not_30
    ld a, [hl]
    and $0F
    jr nz, .move
    ; 0x30: the low bytes of camera Y and player Y set.
    inc hl
    ld a, [hl]
    ldh [hFFC8], a
    inc hl
    ld a, [hl]
    ldh [hFFC0], a
    inc hl
    jp .next
.move:
    ; 0x31-0x3F: camera Y and player Y moved down, each by its own byte.
    inc hl
    ld b, [hl]
    ldh a, [hFFC8]
    add b
    ldh [hFFC8], a
    ldh a, [hFFC9]
    adc $00
    ldh [hFFC9], a
    inc hl
    ld b, [hl]
    ldh a, [hFFC0]
    add b
    ldh [hFFC0], a
    ldh a, [hFFC1]
    adc $00
    ldh [hFFC1], a
    inc hl
    jp .next
.not_30:
    cp $50
    jr nz, .not_50
    ld a, $FF           ; all three monochrome palettes white
    ld [sA27E], a
    ld [sA27F], a
    ld [sA280], a
    inc hl
    jp .next
.not_50:
    cp $60
    jr nz, .not_60
    ; 0x6n: scene n reloaded with the LCD off; the chain ends at 0x265A, which pops the
    ; position after the command into HL and returns here.
    call func_25af
    jp .next
.not_60:
    cp $B0
    jr nz, .not_b0
    xor a
    ld [sA288], a
    ld a, $88
    ldh [rWY], a        ; the window out of sight while the tiles change
.assert $2178
    call func_2202
    jp .next
.not_b0:
    cp $00
    jr nz, .not_00
    ld a, $88
    ldh [rWY], a
.assert $2186
    call func_226d
    jp .next
.not_00:
    cp $10
    jr nz, .not_10
    inc hl
    ld a, [hl+]
    ld [sA80F], a       ; the level's BGP value
    jp .next
.not_10:
    cp $40
    jr nz, .not_40
.assert $219C
    call func_2323
    ld a, $01
    ld [sA24A], a
    jr .next
.not_40:
    cp $A0
    jr nz, .next        ; no such command: the same byte is read again next frame
    ; 0xAn: fade to white in three steps over 34 frames, after four frames of stillness. The
    ; countdown's low byte alone is set and read.
    inc hl
    push hl
    call func_2728
    call func_2728
    call func_2728
    call func_2728
    ld a, $2F
    ld [sA266], a
.fade:
    ld hl, $21E5
    ld a, [sA266]
    swap a
    and $0F
    add l
    ld l, a
    ld a, [hl]
    ld [sA27E], a
    ld [sA27F], a
    call func_2728
    ld a, [sA266]
    cp $0E
    jr nc, .fade
    pop hl
    xor a
    ld [sA266], a
.next:
    call func_2728
    jp .command
.assert $21E5
; The fade's three palettes, the last first.
.data $21E5, $21E7
.org $21E8
.end_marker:
    inc hl
.end:
    ld a, [sA24A]
    ld [sA249], a
    xor a
    ld [sA28E], a
    ld [sA28F], a
    ld [sA24A], a
    ld [sA2A8], a
    ret
.assert $21FD
; Bytes that no path reaches.
.unreached $21FD, $2201
.endbody
