; Game state 8, the pause. Every frame the level's BG palettes are darkened into the second
; buffer and asked for at the next VBlank, lightly and deeply by turns every 16 frames, so the
; paused screen pulses. Start goes back to the level with its own palettes; Select alone leaves
; for the map screen where the level allows it (bit 7 of 0xA27D).

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $31

.body $4000, $40E9
; The pause step of game state 8: colour work in WRAM bank 2; Select may leave the level.
.entry func_31_4000
    ld a, $02
    ld [rSVBK], a
    call func_31_406a
.assert $4008
    ldh a, [hFF97]
    bit 4, a
    jr z, .darken
    call func_31_4077
.assert $4011
.darken:
    call func_31_4084
.assert $4014
    ld a, $06
    ldh [hFFF8], a
    ldh a, [hFF81]
    cp $04
    jr nz, .resume
    ld a, [sA27D]
    bit 7, a
    jr z, .resume
    ld a, $02
    ld [sA45E], a
    ld a, $02
    ld [sA224], a
    xor a
    ld [sA2C8], a
    ld [sA299], a
    ld [sA2B4], a
    ld [sA50D], a
    ld a, $14
    ldh [hFF9B], a
    ld a, $00
    ld [rSVBK], a
    ret
.resume:
    ldh a, [hFF81]
    bit 3, a
    ret z
    ld a, $05
    ldh [hFFF8], a
    ld a, [sA810]
    ld [sA27F], a
    ld a, [sA811]
    ld [sA280], a
    ld a, $04
    ldh [hFF9B], a
    ld a, $02
    ld [sA45E], a
    ld a, $00
    ld [rSVBK], a
    ret

; The light level: red 8, green 4, blue 4 lower.
.assert $406A
.entry func_31_406a
    ld a, $08
    ldh [hFFE8], a
    ld a, $08
    ldh [hFFE9], a
    ld a, $10
    ldh [hFFEA], a
    ret

; The deep level: red 18, green 8, blue 4 lower.
.assert $4077
.entry func_31_4077
    ld a, $12
    ldh [hFFE8], a
    ld a, $10
    ldh [hFFE9], a
    ld a, $10
    ldh [hFFEA], a
    ret

; The 32 colours of 0xD200 darkened into 0xD240 (WRAM bank 2 mapped by the caller). Red is
; lowered as it is, green as twice its value and blue as four times its value, each stopping at
; 0. All registers come back as they were.
.assert $4084
.entry func_31_4084
    push af
    push bc
    push hl
    push de
    ld hl, wD200
    ld d, $20
.assert $408D
.colour:
    ldh a, [hFFE8]
    ld b, a
    ld a, [hl]
    and $1F
    sub b
    cp $20
    jr c, .red
    xor a
.red:
    ldh [hFFEB], a
    ; green: bits 0-2 from the low byte, 3-4 from the high byte, doubled
    ld a, [hl+]
    and $E0
    swap a
    ld c, a
    ld a, [hl]
    and $03
    swap a
    or c
    and $3E
    ld c, a
    ldh a, [hFFE9]
    ld b, a
    ld a, c
    sub b
    cp $40
    jr c, .green
    xor a
.green:
    ldh [hFFEC], a
    ldh a, [hFFEA]
    ld b, a
    ld a, [hl-]
    and $7C
    sub b
    cp $80
    jr c, .blue
    xor a
.blue:
    ldh [hFFED], a
    ; the darkened colour at the same place of the second buffer
    push hl
    ld bc, $0040
    add hl, bc
    ldh a, [hFFEC]
    swap a
    and $E0
    ld b, a
    ldh a, [hFFEB]
    or b
    ld [hl+], a
    ldh a, [hFFEC]
    swap a
    and $03
    ld b, a
    ldh a, [hFFED]
    or b
    ld [hl], a
    pop hl
    inc hl
    inc hl
    dec d
    jr nz, .colour
    pop de
    pop hl
    pop bc
    pop af
    ret
.assert $40EA
.endbody
