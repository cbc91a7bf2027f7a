; What the scene screens do when they come up: lasting changes that a progress bit records
; (tile blocks stepped to their changed form, an object's later picture, a tile patch), and
; arrival events at some positions that move the cursor on, record the event and arm an
; animation for the scene handler. The gated events act only on the way back from a level that
; was entered on the way (sA2B4 set) and not on an entry from the overview (sA224 clear).
; Every move-on reads the position record, which leaves interrupts disabled; the code that
; regains control after the start routine enables them.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $0F

; ---- sub-mode 2 ----------------------------------------------------------------------------

; Arrival at the scene's first position: record 9 shows the event's first picture.
.body $518E, $51B4
.entry func_0f_518e
    ld a, [sA2B4]
    and a
    ret z
    ld a, [sA224]
    and a
    ret nz
    ld a, [sA84A]
    bit 0, a
    jr nz, .seen
    ld a, $6A
    ld [sA6D2], a
.seen:
    ld a, $25
    ld [sA840], a
.assert $51A9
    call func_0f_6ea4
    ld a, [sA84A]
    set 0, a
    ld [sA84A], a
    ret
.assert $51B5
.endbody

; At 0x26 the cursor moves on to 0x27 and the entry counts as one from the overview.
.body $51B5, $51C8
.entry func_0f_51b5
    ld a, [sA840]
    cp $26
    ret nz
    ld a, $27
    ld [sA840], a
.assert $51C0
    call func_0f_6ea4
    ld a, $FF
    ld [sA224], a
    ret
.assert $51C9
.endbody

; Record 9 after the event: 0x6D, or 0x7C once its later progress bit is set.
.body $51C9, $51DF
.entry func_0f_51c9
    ld a, [sA84A]
    bit 0, a
    ret z
    ld a, $6D
    ld [sA6D2], a
    ld a, [sA86C]
    bit 7, a
    ret z
    ld a, $7C
    ld [sA6D2], a
    ret
.assert $51E0
.endbody

; ---- sub-mode 1 ----------------------------------------------------------------------------

; Arrivals at 0x2C and 0x2F: the block run of list record 0 or 1 starts from its first block; the
; first time, the animation is armed. A reload never resumes a running animation.
.body $529F, $52FB
.entry func_0f_529f
    xor a
    ld [sA7BA], a
    ld a, [sA2B4]
    and a
    ret z
    ld a, [sA224]
    and a
    ret nz
    ld a, [sA840]
    cp $2C
    jr nz, .not_2c
    ld a, $1F
    ld [sA7D2], a
    call func_3f8e
    ld a, $2C
    ld [sA840], a
.assert $52C1
    call func_0f_6ea4
    ld a, [sA84F]
    bit 0, a
    ret nz
    set 0, a
    ld [sA84F], a
.assert $52CF
    ld a, $FF
    ld [sA7BA], a
.assert $52D4
    ret
.not_2c:
    ld a, [sA840]
    cp $2F
    ret nz
    ld a, $27
    ld [sA7D5], a
    call func_3f8e
    ld a, $2F
    ld [sA840], a
    call func_0f_6ea4
    ld a, [sA850]
    bit 0, a
    ret nz
    set 0, a
    ld [sA850], a
    ld a, $FF
    ld [sA7BA], a
    ret
.assert $52FC
.endbody

; Change 1: list record 0 stepped through blocks 0x1F-0x26; with its later bit, the tile patch.
.body $52FC, $5323
.entry func_0f_52fc
    ld a, [sA84F]
    bit 0, a
    ret z
    ld a, $1F
.step:
    ld [sA7D2], a
    push af
    call func_3f8e
    pop af
    inc a
    cp $27
    jr nz, .step
    ld a, [sA86E]
    bit 7, a
    ret z
    ld hl, $4500
    ld de, $8800
    ld bc, $0220
.assert $5320
    call func_3fa4          ; from bank 0x0E
    ret
.assert $5324
.endbody

; Change 2: list record 1 stepped through blocks 0x27-0x2E.
.body $5324, $5339
.entry func_0f_5324
    ld a, [sA850]
    bit 0, a
    ret z
    ld a, $27
.step:
    ld [sA7D5], a
    push af
    call func_3f8e
    pop af
    inc a
    cp $2F
    jr nz, .step
    ret
.assert $533A
.endbody

; ---- sub-mode 3 ----------------------------------------------------------------------------

; Arrival at 0x32: on to 0x6B with list record 0 at its first block (drawn by the first step of
; the animation), which is armed the first time.
.body $5409, $543C
.entry func_0f_5409
    ld a, [sA840]
    cp $32
    ret nz
    ld a, [sA2B4]
    and a
    ret z
    ld a, [sA224]
    and a
    ret nz
    ld a, $10
    ld [sA7D2], a
    ld a, $6B
    ld [sA840], a
.assert $5423
    call func_0f_6ea4
    ld a, [sA853]
    bit 0, a
    jr z, .first
    xor a
    ld [sA7BA], a
    ret
.first:
    set 0, a
    ld [sA853], a
.assert $5437
    ld a, $FF
    ld [sA7BA], a
.assert $543C
    ret
.endbody

; Arrival at 0x6A with the gate's second half only: on to 0x6C, record 0 shown from now on.
.body $543D, $545C
.entry func_0f_543d
    ld a, [sA840]
    cp $6A
    ret nz
    ld hl, sA224
    ld a, [hl]
    and a
    ret nz
    ld a, $6C
    ld [sA840], a
.assert $544E
    call func_0f_6ea4
    ld hl, sA86B
    set 7, [hl]
    ld hl, sA224
    ld a, $FF
    ld [hl], a
    ret
.assert $545D
.endbody

; The change: list record 0 stepped through blocks 0x10-0x1E. Any animation is off first.
.body $545D, $5476
.entry func_0f_545d
    xor a
    ld [sA7BA], a
    ld a, [sA853]
    bit 0, a
    ret z
    ld a, $10
.step:
    ld [sA7D2], a
    push af
    call func_3f8e
    pop af
    inc a
    cp $1F
    jr nz, .step
    ret
.assert $5477
.endbody

; ---- sub-mode 4 ----------------------------------------------------------------------------

; Arrival: on to 0x43; the first time, the falling object rises and record 9 shows 0x75.
.body $5533, $556A
.entry func_0f_5533
    ld a, [sA2B4]
    and a
    ret z
    ld a, [sA224]
    and a
    ret nz
    ld a, $2F
    ld [sA7D2], a
    ld a, $43
    ld [sA840], a
.assert $5547
    call func_0f_6ea4
    ld a, [sA858]
    ld b, a
    bit 0, a
    jr nz, .seen
    ld a, $01
    ld [sA7BB], a
    ld a, $3C
    ld [sA7BC], a
    ld a, $75
    ld [sA6D2], a
.seen:
    ld a, b
    set 0, a
    ld [sA858], a
    call func_3f8e
    ret
.assert $556B
.endbody

; At 0x44 the cursor moves on to 0x45 and the entry counts as one from the overview.
.body $556B, $558C
.entry func_0f_556b
    ld a, [sA840]
    cp $44
    ret nz
    ld a, $45
    ld [sA840], a
.assert $5576
    call func_0f_6ea4
    ld a, $FF
    ld [sA224], a
    ld a, [sA871]
    bit 7, a
    ret z
    ld a, $39
    ld [sA7D2], a
    call func_3f8e
    ret
.assert $558D
.endbody

; The scene after the object has fallen: blocks 0x38, then 0x33 and 0x34, the object at rest,
; record 9 at 0x7B, and block 0x39 once its later bit is set.
.body $558D, $55CF
.entry func_0f_558d
    ld a, $00           ; two-byte loads of 0 here and below: the next routine lands at 0x55D0
    ld [sA7BB], a
    ld a, [sA858]
    bit 0, a
    ret z
    ld a, $38
    ld [sA7D2], a
    call func_3f8e
    ld a, $33
    ld [sA7D2], a
    ld a, $34
    ld [sA7D5], a
    call func_3f8e
    ld a, $70
    ld [sA6CC], a
    ld a, $03
    ld [sA7BB], a
    ld a, $00
    ld [sA7BC], a
    ld a, $7B
    ld [sA6D2], a
    ld a, [sA871]
    bit 7, a
    ret z
    ld a, $39
    ld [sA7D2], a
    call func_3f8e
    ret
.assert $55D0
.endbody

; ---- sub-mode 5 ----------------------------------------------------------------------------

; Arrival: the first time, record 10 starts counting from 0x7D.
.body $569C, $56B6
.entry func_0f_569c
    ld a, [sA2B4]
    and a
    ret z
    ld a, [sA224]
    and a
    ret nz
    ld a, [sA85E]
    bit 0, a
    ret nz
    set 0, a
    ld [sA85E], a
    ld a, $7D
    ld [sA6D5], a
    ret
.assert $56B7
.endbody

; After the event record 10 shows its end picture.
.body $56B7, $56C2
.entry func_0f_56b7
    ld a, [sA85E]
    bit 0, a
    ret z
    ld a, $81
    ld [sA6D5], a
    ret
.assert $56C3
.endbody
