; The emerging bouncing walker rises 0x10 pixels from behind the scenery (a pixel on even engine
; frames), then comes to the front, turns to the player and goes on as the bouncing walker.
;
; The pacing patrollers walk 0x38 pixels towards the player and then pace 0x70 pixels back and
; forth around their start for good, a pixel on even engine frames, flipping at each end; nothing
; stops them. One toggles its frame, the other spins (16:6721, which sits after the ceiling
; patroller's states and shares the dispatch).

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $62D0, $62EC
.also $62F7, $630D
; Alternate kind 0x40, the emerging bouncing walker: rises from behind the scenery, then bounces.
.entry func_16_62d0
    ldh a, [hFFDF]
    and a
    jr nz, .states
    ld a, $4D
    ldh [hFFE2], a
    ld a, $05
    ldh [hFFDF], a
    ld a, $10
    ldh [hFFE8], a
    ld a, $80               ; behind the background
    ldh [hFFDC], a
    ret
.states:
    call func_16_75ad
    ldh a, [hFFDF]
    dec a
.assert $62EC
    rst $28

; State 5: rising.
.org $62F7
.entry func_16_62f7
    ldh a, [hFFF0]
    and $01
    ret nz
    ld b, $01
    call func_3d2d
    ldh a, [hFFE8]
    dec a
    ldh [hFFE8], a
    ret nz
    call func_16_73c6
    xor a
    ldh [hFFDC], a
    ret
.assert $630E
.endbody

; The emerging walker's state table: 16:464E, 16:466D, 16:464E, 16:466D, 16:62F7.
.data $62ED, $62F6

.body $630E, $632D
.also $6332, $6354
.also $6721, $6738
; Alternate kind 0x41, a pacing patroller: frame toggle, set-up, then its pacing legs.
.entry func_16_630e
    call func_16_7521
    ldh a, [hFFDF]
    and a
    jr nz, .states
.assert $6316
.setup:
    ld a, $48
    ldh [hFFE2], a
    call func_16_73c6
    ld a, $38               ; the first leg: half a pace
    ldh [hFFE9], a
    add a
    ldh [hFFE8], a
    ret
.assert $6325
.states:
    ldh a, [hFFF0]
    and $01
    ret nz
    ldh a, [hFFDF]
    dec a
.assert $632D
    rst $28

; States 1 and 2: a pixel to the -X or +X side.
.org $6332
.entry func_16_6332
    ld b, $01
    call func_3d22
    jr func_16_6339.leg
.assert $6339
; The pacing patrollers' state 2: a pixel to +X, then the leg count.
.entry func_16_6339
    ld b, $01
    call func_3d32
.leg:
    ldh a, [hFFE9]
    dec a
    ldh [hFFE9], a
    ret nz
    ldh a, [hFFE8]
    ldh [hFFE9], a
    ldh a, [hFFDF]
    xor $03
    ldh [hFFDF], a
    ldh a, [hFFDD]
    xor $20
    ldh [hFFDD], a
    ret
.assert $6355

; The spinning one: the spin runs first, so a set-up's facing overwrites a Y flip it made.
.org $6721
.entry func_16_6721
    call func_16_7639
    ldh a, [hFFDF]
    and a
    jp nz, func_16_630e.states
    ld a, $48
    ldh [hFFE2], a
    call func_16_73c6
    ld a, $38
    ldh [hFFE9], a
    add a
    ldh [hFFE8], a
    ret
.assert $6739
.endbody

; The pacing patrollers' state table: 16:6332, 16:6339.
.data $632E, $6331
