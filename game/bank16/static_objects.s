; Small kinds that do little themselves: three that only hold a contact type (the contact
; handler of bank 02 gives it its meaning), the short riser, which rises 32 pixels and is gone
; for good, the block item, hidden in a block until the contact handler reveals it, and the slow
; descender, which starts 0x38 pixels above its place and sinks without end.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $46E1, $4711
; A kind that only holds contact type 0x85.
.entry func_16_46e1
    ld a, $85
    ldh [hFFE2], a
    ret
.assert $46E6

; A kind that only holds contact type 0x89.
.entry func_16_46e6
    ld a, $89
    ldh [hFFE2], a
    ret
.assert $46EB

; Blinks its tile bank; its contact type follows from its kind.
.entry func_16_46eb
    call func_16_7684
    ldh a, [hFFD5]
    add $66
    ldh [hFFE2], a
    ret
.assert $46F5

; The short riser: half rate from its first run on, and not spawned again once gone.
.entry func_16_46f5
    ld a, $01
    ldh [hFFDF], a
    call func_16_768b
    ld b, $02
    call $3D2D
    ldh a, [hFFE8]
    add b
    ldh [hFFE8], a
    cp $20
    ret nz
    ld a, $02
    ld [sAF26], a
.assert $470E
    call func_16_72d7
    ret
.assert $4712
.endbody

; The block item. Its list record remembers a reveal (0x10), and an item spawned again from it
; shows at once where a revealed one rests.
.body $4755, $47BC
.entry func_16_4755
    call func_16_768b
    ldh a, [hFFDF]
    dec a
    jr z, .rise
    dec a
    ret z
.assert $475F
    ld a, $80
    ldh [hFFE2], a
    ldh a, [hFFD2]
    cp $10
    jr nz, .hidden
    ldh a, [hFFD5]
    add $70
    ldh [hFFE2], a
    ld a, $02
    ldh [hFFDF], a
    ld b, $08
    call $3D3D
    ret
.hidden:
    ; LD A,n (not XOR A and INC A) so that the rise starts at 16:4787.
    ld a, $00
    ldh [hFFDC], a
    ld a, $01
    ld [sAF3E], a           ; finished for this pass: not even drawn
    ld a, $02
    ldh [hFFDF], a
    ret
.rise:
.assert $4787
    ldh a, [hFFF0]          ; revealed: up a pixel on every even engine frame, 8 in all
    and $01
    ret nz
    ld b, $01
    call $3D2D
    ldh a, [hFFE8]
    inc a
    ldh [hFFE8], a
    cp $08
    ret nz
    ld a, $02
    ldh [hFFDF], a
    xor a
    ldh [hFFDC], a
    ret
.assert $47A1

; The slow descender.
.entry func_16_47a1
    call func_16_768b
    ldh a, [hFFDF]
    and a
    jr nz, .down
    ld a, $84
    ldh [hFFE2], a
    ld b, $38
    call $3D2D
    ld a, $01
    ldh [hFFDF], a
    ret
.down:
    ld b, $01
    call $3D3D
    ret
.assert $47BD
.endbody
