; The beaten state of boss parts: the part flashes for its timer's runs and then becomes kind 3
; in state 0 (the fall); slot 0 also asks for sound 0xFF. Two entries animate the shape first.
; And the stomp pause of kind 0x10: one state run before the full recoil.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $02

.body $5443, $5462
; The beaten state: the part flashes for hFFEC frames, then becomes kind 3 (the fall) in state 0.
.entry func_02_5443
    call func_02_740e
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
    xor a
    ldh [hFFDF], a
    ld a, $03
    ldh [hFFD5], a
    xor a
    ldh [hFFEA], a
    ldh [hFFDE], a
    ld a, [sAF29]
    and a
    ret nz
    ld a, $FF
    ld [sA468], a
    ret
.assert $5463
.endbody

.body $5CD4, $5CD9
; The beaten state with the shape blinking every 2 passes, then as 02:5443.
.entry func_02_5cd4
    call func_02_72f6
.assert $5CD7
; Return point of that call: on to the beaten state 02:5443.
.entry func_02_5cd7
    jp func_02_5443
.assert $5CDA
.endbody

.body $6117, $612B
; Kind 0x10's stomp pause (state 9): when hFFEC runs out, sound 5 and the recoil (state 1, sAFCD).
.entry func_02_6117
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
    ld a, $05
    ld [sA470], a
    ld a, $01
    ldh [hFFDF], a
    ld a, [sAFCD]
    ldh [hFFEC], a
    ret
.assert $612C
.endbody

.body $612C, $6131
; A state-table entry: the four-shape run every 4 passes, then the beaten state 02:5443.
.entry func_02_612c
    call func_02_73c0
.assert $612F
; Return point of that call: on to the beaten state 02:5443.
.entry func_02_612f
    jp func_02_5443
.assert $6132
.endbody
