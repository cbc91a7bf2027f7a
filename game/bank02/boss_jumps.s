; Jumps, climbs and drops of boss parts, and the end of the last boss's first two phases: the
; beaten part drops, flashes, walks off to the right and hands the game back to the normal object
; loop with a level object list of one entry.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $02

; State 3 of the 0x5C36 kind: the jump, moving right.
.body $5CDA, $5D12
.entry func_02_5cda
    ld b, $01
    call func_02_726a
.assert $5CDF
; One frame of the jump: rising on the ramp down, then falling on the ramp up until it lands on
; the floor (Y 0x90), facing right, in state 4.
.entry func_02_5cdf
    ldh a, [hFFE8]
    and a
    jr nz, .falling
    call func_02_71eb
    call func_02_7270
    ldh a, [hFFE0]
    cp c
    ret nz
    xor a
    ldh [hFFE0], a
    ld a, $01
    ldh [hFFE8], a
    ret
.falling:
    call func_02_718f
    call func_02_7276
    ldh a, [hFFD9]
    cp $90
    ret c
    ld a, $90
    ldh [hFFD9], a
    xor a
    ldh [hFFE0], a
    ldh [hFFE8], a
    ld a, $04
    ldh [hFFDF], a
    ld a, $20
    ldh [hFFDD], a
    ret
.assert $5D13
.endbody

; State 3 of the 0x5D4F kind: the jump moving left.
.body $5D83, $5D8E
.entry func_02_5d83
    ld b, $01
    call func_02_7264
    ld a, $08
    ldh [hFFEC], a
    jp func_02_5cdf
.assert $5D8F
.endbody

; State 3 of the 0x5E07 kind: the jump straight up.
.body $5E67, $5E6D
.entry func_02_5e67
    ld a, $08
    ldh [hFFEC], a
    jp func_02_5cdf
.assert $5E6E
.endbody

; State 3 of the 0x5EF4 kind: climbing 2 pixels a frame for hFFE8 / 2 frames.
.body $5F46, $5F64
.entry func_02_5f46
    ld b, $02
    call func_02_7270
    ld hl, hFFE8
    dec [hl]
    dec [hl]
    ret nz
    xor a
    ldh [hFFDC], a
    ld a, $04
    ldh [hFFDF], a
    ldh a, [hFFE9]
    ld [hl], a
    ld a, $2E
    ldh [hFFDB], a
    ld a, $07
    ld [sA470], a
    ret
.assert $5F65
.endbody

; The last boss's beaten parts: the drop to the floor (Y 0x8A), flashing.
.body $6920, $6936
.entry func_02_6920
    call func_02_740e
    call func_02_718f
    call func_02_7276
    ldh a, [hFFD9]
    cp $8A
    ret c
    ld a, $06
    ldh [hFFDF], a
    ld a, $80
    ldh [hFFEC], a
    ret
.assert $6937
.endbody

; Walking off at the end of phase 0: once past X 0xC0 the part is gone, the fight mode ends and
; the normal loop spawns the boss's next form at X 0x07C8.
.body $696D, $69BC
.entry func_02_696d
    ld a, $05
    ld [sA266], a       ; the countdown held
    call func_02_740e
    call func_02_7339
    ld b, $02
    call func_02_726a
    ldh a, [hFFDA]
    cp $C0
    ret c
    call func_02_715b
    ld a, $01
    ld [sA2DC], a
    ld a, $00           ; LD A,0 here and in the entry: they land 0x69BD
    ld [sA28B], a
    ld hl, sAB00
    ld a, $FF
    ld b, $06
.marker:
    ld [hl+], a
    dec b
    jr nz, .marker
    ld a, $07
    ld [hl+], a
    ld a, $C8
    ld [hl+], a
    ld a, $00
    ld [hl+], a
    ld [hl+], a
    ld a, $B0
    ld [hl+], a
    ld a, $1D
    ld [hl+], a
    ld a, $FF
    ld [hl], a
    ld a, $AB
    ld [sAF1E], a
    ld a, $06
    ld [sAF1F], a
    ld a, $01
    ld [sAF06], a
    ret
.assert $69BD
.endbody

; Flashing for 0x80 frames before the walk off of phase 1.
.body $6C1A, $6C39
.entry func_02_6c1a
    ld a, $05
    ld [sA266], a
    call func_02_740e
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
    xor a
    ldh [hFFEA], a
    ldh [hFFDE], a
    ld a, $08
    ldh [hFFDF], a
    ld a, $53
    ldh [hFFDB], a
    ld a, $20
    ldh [hFFDD], a
    ret
.assert $6C3A
.endbody

; Walking off at the end of phase 1: as phase 0, at X 0x08C8, the next form chosen by sA2E4.
.body $6C55, $6CB1
.entry func_02_6c55
    ld a, $05
    ld [sA266], a
    call func_02_7339
    call func_02_740e
    ld b, $02
    call func_02_726a
    ldh a, [hFFDA]
    cp $C0
    ret c
    call func_02_715b
    ld a, $02
    ld [sA2DC], a
    ld a, $00           ; LD A,0 here and in the entry, JP in the kind choice: they land 0x6CB2
    ld [sA28B], a
    ld a, $AB
    ld [sAF1E], a
    ld a, $06
    ld [sAF1F], a
    ld a, $01
    ld [sAF06], a
    ld hl, sAB00
    ld a, $FF
    ld b, $06
.marker:
    ld [hl+], a
    dec b
    jr nz, .marker
    ld a, $08
    ld [hl+], a
    ld a, $C8
    ld [hl+], a
    ld a, $00
    ld [hl+], a
    ld [hl+], a
    ld a, $B0
    ld [hl+], a
    ld a, [sA2E4]
    and $01
    jp z, .kind_1b
    ld a, $1D
    jp .kind
.kind_1b:
    ld a, $1B
.kind:
    ld [hl+], a
    ld a, $FF
    ld [hl], a
    ret
.assert $6CB2
.endbody
