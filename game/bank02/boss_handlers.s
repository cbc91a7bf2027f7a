; The boss-part handlers: each runs the hit processing first; a part hit this frame keeps its
; shape, state and class (one copy for all parts) and goes into the recoil (a stomp also sets a
; shape and the recoil time); otherwise state 0 waits, mostly for the game's countdown, and the
; other states run through the handler's restart-0x28 table by state - 1.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $02

.body $53A7, $53EF
; A part handler: hit processing, its waiting state (shape blinks) and its state table 02:53F0.
.entry func_02_53a7
    call func_02_5285
    ld a, [sAF3E]
    and a
    jr z, .waiting
    ldh a, [hFFDB]      ; hit: shape, state and class kept for the recoil's end
    ld [sAF37], a
    ldh a, [hFFDF]
    ld [sAFC4], a
    ldh a, [hFFE2]
    ld [sAFCC], a
    ld a, [sAFC3]
    and a
    jr z, .recoil
    xor a               ; stomped: shape 0
    ldh [hFFDB], a
    ld a, [sAFCD]
    ldh [hFFEC], a
.recoil:
    xor a
    ldh [hFFE2], a
    ld a, $01
    ldh [hFFDF], a
    ret
.waiting:
    ldh a, [hFFDF]
    and a
    jr nz, .states
    call func_02_7309
    call func_02_714e
    ret nz
    ld a, $45
    ldh [hFFE2], a
    ld a, $03
    ldh [hFFDB], a
    ld a, $03
    ldh [hFFDF], a
    ret
.states:
    dec a
.assert $53EF
    rst $28
.assert $53F0
.endbody
.data $53F0, $53FD

; Recoil of the 0x53A7 kind: flashing, the shape toggled while the timer runs; then shape 4 for
; 16 frames before the part goes on where it was hit, hittable again.
.body $53FE, $5442
.entry func_02_53fe
    call func_02_740e
    ldh a, [hFFEC]
    and a
    jr z, .over
    call func_02_72f6
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
.over:
    ld a, [sAF26]
    and a
    jr nz, func_02_5435
    ld a, $04
    ldh [hFFDB], a
    ldh a, [hFFEA]
    inc a
    ldh [hFFEA], a
    cp $10
    ret nz
    xor a
    ldh [hFFEA], a
    ldh [hFFDE], a
    ld a, [sAF37]
    ldh [hFFDB], a
    ld a, [sAFC4]
    ldh [hFFDF], a
    ld a, $45
    ldh [hFFE2], a
    ret
.assert $5435
; Beaten: state 2 flashes for 0x20 runs with the fight's beaten shape.
.entry func_02_5435
    ld a, $02
    ldh [hFFDF], a
    ld a, $20
    ldh [hFFEC], a
    ld a, [sAFCA]
    ldh [hFFDB], a
    ret
.assert $5443
.endbody

.body $56FE, $5753
; A part handler: hit processing, waiting until placed by 02:57FA, and its state table 02:5754.
.entry func_02_56fe
    call func_02_5285
    ld a, [sAF3E]
    and a
    jr z, kind_56fe_waiting
    ldh a, [hFFDB]      ; hit: shape, state and class kept for the recoil's end
    ld [sAF37], a
    ldh a, [hFFDF]
    ld [sAFC4], a
    ldh a, [hFFE2]
    ld [sAFCC], a
    ld a, [sAFC3]
    and a
    jr z, func_02_5725
    ld a, $11           ; stomped
    ldh [hFFDB], a
    ld a, [sAFCD]
    ldh [hFFEC], a
.assert $5725
; Start of the recoil: no contact, state 1.
.entry func_02_5725
    xor a
    ldh [hFFE2], a
    ld a, $01
    ldh [hFFDF], a
    ret
kind_56fe_waiting:
    ldh a, [hFFDF]
    and a
    jr nz, .states
    call func_02_714e
    ret nz
    ldh a, [hFFEC]
    inc a
    ldh [hFFEC], a
    cp $70
    ret nz
    xor a
    ldh [hFFEC], a
    ld a, $03
    ldh [hFFDF], a
    ld a, $08
    ldh [hFFEA], a
    call $57FA
    ld a, $02
    ld [sA470], a
    ret
.states:
    dec a
.assert $5753
    rst $28
.assert $5754
.endbody
.data $5754, $5761

; Recoil of the 0x56FE kind: it goes on in state 5 with shape 0x14, whatever state it was hit in.
.body $5762, $5785
.entry func_02_5762
    call func_02_740e
    ldh a, [hFFEC]
    and a
    jr z, .over
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
.over:
    ld a, [sAF26]
    and a
    jp nz, func_02_5435 ; JP: lands 0x5786
    xor a
    ldh [hFFDE], a
    ld a, $14
    ldh [hFFDB], a
    ld a, $05
    ldh [hFFDF], a
    xor a
    ldh [hFFE2], a
    ret
.assert $5786
.endbody

; Kinds with hit points of their own in the status byte hFFD8: a stomp takes 2 (sound 0x13, shape
; 0x1F and the recoil time), a projectile 1 (sound 9 on the third channel).
.body $5C36, $5CA1
.entry func_02_5c36
    call func_02_5285
    ld a, [sAF3E]
    and a
    jr z, kind_5c36_waiting
.assert $5C3F
; The hit path of the 02:5C36 kinds: stomp or shot lowers the part's own hit points (hFFD8).
.entry func_02_5c3f
    ldh a, [hFFDB]      ; hit: shape, state and class kept for the recoil's end
    ld [sAF37], a
    ldh a, [hFFDF]
    ld [sAFC4], a
    ldh a, [hFFE2]
    ld [sAFCC], a
    ld b, $01
    ld a, [sAFC3]
    and a
    jr z, .projectile
    ld a, $13
    ld [sA460], a
    inc b
    ld a, $1F
    ldh [hFFDB], a
    ld a, [sAFCD]
    ldh [hFFEC], a
    jr .damage
.projectile:
    ld a, $09
    ld [sA470], a
.damage:
    xor a
    ldh [hFFE2], a
    ldh a, [hFFD8]
    sub b
    ldh [hFFD8], a
    jp z, func_02_5435
    jp c, func_02_5435
    ld a, $01
    ldh [hFFDF], a
    ret
kind_5c36_waiting:
    ldh a, [hFFDF]
    and a
    jr nz, func_02_5c8b.states
    call func_02_7402
    call func_02_714e
    ret nz
.assert $5C8B
; Joining the fight.
.entry func_02_5c8b
    ld a, $20
    ldh [hFFDB], a
    xor a
    ldh [hFFEC], a
    ld a, $03
    ldh [hFFDF], a
    ld a, $45
    ldh [hFFE2], a
    ld a, $04
    ld [sA470], a
    ret
.states:
    dec a
.assert $5CA1
    rst $28
.assert $5CA2
.endbody
.data $5CA2, $5CAB

; The usual recoil: flashing while the timer runs, then back to the state, shape and class kept
; at the hit, or beaten once the boss's hit points are gone.
.body $5CAC, $5CD3
.entry func_02_5cac
    call func_02_740e
    ldh a, [hFFEC]
    and a
    jr z, .over
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
.over:
    ld a, [sAF26]
    and a
    jp nz, func_02_5435 ; JP: lands 0x5CD4
    xor a
    ldh [hFFDE], a
    ld a, [sAF37]
    ldh [hFFDB], a
    ld a, [sAFC4]
    ldh [hFFDF], a
    ld a, [sAFCC]
    ldh [hFFE2], a
    ret
.assert $5CD4
.endbody

; Hit path of the 0x5C36 kind; waits until exactly one part besides slot 0 is left, then counts
; 0x30 frames (holding the fight signal at 0) and joins.
.body $5D4F, $5D78
.entry func_02_5d4f
    call func_02_5285
    ld a, [sAF3E]
    and a
    jr z, .waiting
    jp func_02_5c3f
.waiting:
    ldh a, [hFFDF]
    and a
    jr nz, .states
    call func_02_7402
    ld a, [sAFC1]
    dec a
    ret nz              ; one part besides slot 0
    xor a
    ld [sAF26], a
    ldh a, [hFFEC]
    inc a
    ldh [hFFEC], a
    cp $30
    ret nz
    jp func_02_5c8b
.states:
    dec a
.assert $5D78
    rst $28
.assert $5D79
.endbody
.data $5D79, $5D82

; Waits until no other part is left, counts 0x30 frames, then creates its companion (kind 0x0D)
; and joins.
.body $5E07, $5E5C
.entry func_02_5e07
    call func_02_5285
    ld a, [sAF3E]
    and a
    jr z, .waiting
    ldh a, [hFFDB]      ; hit: shape, state and class kept for the recoil's end
    ld [sAF37], a
    ldh a, [hFFDF]
    ld [sAFC4], a
    ldh a, [hFFE2]
    ld [sAFCC], a
    ld a, [sAFC3]
    and a
    jp z, func_02_5725
    ld a, $1F       ; stomped
    ldh [hFFDB], a
    ld a, [sAFCD]
    ldh [hFFEC], a
    jp func_02_5725
.waiting:
    ldh a, [hFFDF]
    and a
    jr nz, .states
    call func_02_7402
    ld a, [sAFC1]
    and a
    ret nz
    xor a
    ld [sAF26], a
    ldh a, [hFFEC]
    inc a
    ldh [hFFEC], a
    cp $30
    ret nz
    ld a, $0D
    ld [sAF36], a
    ld a, $0E
    ld [sAF37], a
    call func_02_7224
    jp func_02_5c8b
.states:
    dec a
.assert $5E5C
    rst $28
.assert $5E5D
.endbody
.data $5E5D, $5E66

.body $5EF4, $5F37
; A part handler: hit processing, its waiting state and its state table 02:5F38.
.entry func_02_5ef4
    call func_02_5285
    ld a, [sAF3E]
    and a
    jr z, .waiting
    ldh a, [hFFDB]      ; hit: shape, state and class kept for the recoil's end
    ld [sAF37], a
    ldh a, [hFFDF]
    ld [sAFC4], a
    ldh a, [hFFE2]
    ld [sAFCC], a
    ld a, [sAFC3]
    and a
    jp z, func_02_5725
    ld a, $30       ; stomped
    ldh [hFFDB], a
    ld a, $68
    ldh [hFFEC], a
    jp func_02_5725
.waiting:
    ldh a, [hFFDF]
    and a
    jr nz, .states
    call func_02_714e
    ret nz
    ld a, $03
    ldh [hFFDF], a
    ld a, $45
    ldh [hFFE2], a
    ld a, $20
    ldh [hFFE8], a
    ldh [hFFE9], a
    ret
.states:
    dec a
.assert $5F37
    rst $28
.assert $5F38
.endbody
.data $5F38, $5F45

; Kind 0x10: a stomp sends it to the stomp pause (state 9) instead of the recoil.
.body $60B9, $6104
.entry func_02_60b9
    call func_02_5285
    ld a, [sAF3E]
    and a
    jr z, .waiting
    ldh a, [hFFDB]      ; hit: shape, state and class kept for the recoil's end
    ld [sAF37], a
    ldh a, [hFFDF]
    ld [sAFC4], a
    ldh a, [hFFE2]
    ld [sAFCC], a
    ld a, [sAFC3]
    and a
    jp z, func_02_5725
    ld a, $35           ; stomped
    ldh [hFFDB], a
    xor a
    ldh [hFFE2], a
    ld a, $09
    ldh [hFFDF], a
    ld a, $01
    ldh [hFFEC], a
    ret
.waiting:
    ldh a, [hFFDF]
    and a
    jr nz, .states
    call func_02_714e
    ret nz
    ld a, $03
    ldh [hFFDF], a
    ld a, $45
    ldh [hFFE2], a
    ld a, $04
    ld [sAFC7], a
    ld a, $01
    ldh [hFFEC], a
    ret
.states:
    dec a
.assert $6104
    rst $28
.assert $6105
.endbody
.data $6105, $6116

; Kind 0x13: from state 3 on its route step runs first.
.body $6372, $63C0
.entry func_02_6372
    call func_02_5285
    ld a, [sAF3E]
    and a
    jr z, .waiting
    ldh a, [hFFDB]      ; hit: shape, state and class kept for the recoil's end
    ld [sAF37], a
    ldh a, [hFFDF]
    ld [sAFC4], a
    ldh a, [hFFE2]
    ld [sAFCC], a
    ld a, [sAFC3]
    and a
    jp z, func_02_5725
    ld a, $4A       ; stomped
    ldh [hFFDB], a
    ld a, $30
    ldh [hFFEC], a
    jp func_02_5725
.waiting:
    ldh a, [hFFDF]
    and a
    jr nz, .states
    call func_02_714e
    ret nz
    ld a, $03
    ldh [hFFDF], a
    ld a, $45
    ldh [hFFE2], a
    ld a, $24
    ldh [hFFE9], a
    ld a, $10
    ldh [hFFDE], a
    ret
.states:
    cp $03
    jr c, .table
    call $63FF
.table:
    ldh a, [hFFDF]
    dec a
.assert $63C0
    rst $28
.assert $63C1
.endbody
.data $63C1, $63FE

; Kind 0x14: while it waits, a countdown of 0x61 sounds once and the shape then blinks every 8
; frames until the countdown has run out.
.body $68AB, $68FE
.also $690A, $690D
.entry func_02_68ab
    call func_02_5285
    ld a, [sAF3E]
    and a
    jr z, .waiting
    ldh a, [hFFDB]      ; hit: shape, state and class kept for the recoil's end
    ld [sAF37], a
    ldh a, [hFFDF]
    ld [sAFC4], a
    ldh a, [hFFE2]
    ld [sAFCC], a
    ld a, [sAFC3]
    and a
    jp z, func_02_5725
    ld a, $52       ; stomped
    ldh [hFFDB], a
    ld a, [sAFCD]
    ldh [hFFEC], a
    jp func_02_5725
.waiting:
    ldh a, [hFFDF]
    and a
    jr nz, kind_14_states
    ld a, [sA266]
    cp $61
    call z, $68FF
    ld a, [sAFCF]
    and a
    call nz, func_02_72ef
    call func_02_714e
    ret nz
    xor a
    ld [sAFCF], a
    ld a, $03
    ldh [hFFDF], a
    ld a, $41
    ldh [hFFE2], a
    ld a, $4F
    ldh [hFFDB], a
    ret
.assert $68FF
.org $690A
kind_14_states:
    ldh a, [hFFDF]
    dec a
.assert $690D
    rst $28
.assert $690E
.endbody
.data $690E, $691F

; Kind 0x17: at once state 7 with its marker part (kind 0x16) created.
.body $6B8B, $6BD0
.also $6C00, $6C03
.entry func_02_6b8b
    call func_02_5285
    ld a, [sAF3E]
    and a
    jr z, .waiting
    ldh a, [hFFDB]      ; hit: shape, state and class kept for the recoil's end
    ld [sAF37], a
    ldh a, [hFFDF]
    ld [sAFC4], a
    ldh a, [hFFE2]
    ld [sAFCC], a
    ld a, [sAFC3]
    and a
    jp z, func_02_5725
    ld a, $52       ; stomped
    ldh [hFFDB], a
    ld a, [sAFCD]
    ldh [hFFEC], a
    jp func_02_5725
.waiting:
    ldh a, [hFFDF]
    and a
    jr nz, kind_17_states
    ld a, $07
    ldh [hFFDF], a
    ld a, $20
    ldh [hFFEC], a
    ld a, $16
    ld [sAF36], a
    ld a, $0E
    ld [sAF37], a
    call func_02_7224
    ret
.assert $6BD1
.org $6C00
kind_17_states:
    ldh a, [hFFDF]
    dec a
.assert $6C03
    rst $28
.assert $6C04
.endbody
.data $6C04, $6C19

; Kind 0x1A: at once state 12 with its marker part (kind 0x19) created.
.body $6D93, $6DD8
.also $6DF9, $6DFC
.entry func_02_6d93
    call func_02_5285
    ld a, [sAF3E]
    and a
    jr z, .waiting
    ldh a, [hFFDB]      ; hit: shape, state and class kept for the recoil's end
    ld [sAF37], a
    ldh a, [hFFDF]
    ld [sAFC4], a
    ldh a, [hFFE2]
    ld [sAFCC], a
    ld a, [sAFC3]
    and a
    jp z, func_02_5725
    ld a, $52       ; stomped
    ldh [hFFDB], a
    ld a, [sAFCD]
    ldh [hFFEC], a
    jp func_02_5725
.waiting:
    ldh a, [hFFDF]
    and a
    jr nz, kind_1a_states
    ld a, $0C
    ldh [hFFDF], a
    ld a, $20
    ldh [hFFEC], a
    ld a, $19
    ld [sAF36], a
    ld a, $0E
    ld [sAF37], a
    call func_02_7224
    ret
.assert $6DD9
.org $6DF9
kind_1a_states:
    ldh a, [hFFDF]
    dec a
.assert $6DFC
    rst $28
.assert $6DFD
.endbody
.data $6DFD, $6E16
