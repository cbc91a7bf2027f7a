; Creating, reloading and placing objects.
;
; The two spawn helpers take the first free slot of the object table (status byte 0) and load
; it with the kind, frame and attribute bits left in sAF36-sAF38, linked to the creating slot,
; in status 1 so that the engine activates it; 16:736D places it at the current object, 16:7346
; at the camera. The scan has no bound: with all 16 slots in use it runs on into the engine
; variables of page 0xAF, and a zero there means no object is made. Both clear their parameters
; whatever happened.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

; Sends the object back to its level-list entry: position from the entry, the kind set up
; again from state 0, and status 1 so that the engine starts it as if just loaded.
.body $72BF, $72D6
.entry func_16_72bf
    ldh a, [hFFD6]          ; the entry's flag byte; X begins two bytes before it
    ld h, a
    ldh a, [hFFD7]
    ld l, a
    dec hl
    dec hl
    ld b, $05
    ld de, hFFD0
    call func_3caa
    call func_3aa0
    ld a, $01
    ldh [hFFD8], a
    ret
.assert $72D7
.endbody

.body $7346, $73BC
; Creates an object at the camera from sAF36-sAF38, linked to this slot, in status 1.
.entry func_16_7346
    ld hl, sACE8
    ld de, $0020
.scan:
    add hl, de
    ld a, [hl]
    and a
    jr nz, .scan
    ld a, h
    cp high(sAF00)
    ; JP (not JR) here and below so that 16:736D follows this routine's last byte.
    jp z, func_16_736d.done
    ld a, l                 ; back from the status byte to the slot's X
    sub $08
    ld l, a
    ldh a, [hFFCB]          ; the camera's X and Y, high byte first; byte 2 stays
    ld [hl+], a
    ldh a, [hFFCA]
    ld [hl+], a
    inc hl
    ldh a, [hFFC9]
    ld [hl+], a
    ldh a, [hFFC8]
    ld [hl+], a
    ld d, h
    ld e, l
    jp func_16_736d.fill
.assert $736D

; Creates an object at the current object's place from sAF36-sAF38, in status 1.
.entry func_16_736d
    ld hl, sACE8
    ld de, $0020
.scan:
    add hl, de
    ld a, [hl]
    and a
    jr nz, .scan
    ld a, h
    cp high(sAF00)
    jr z, .done
    ld a, l
    sub $08
    ld e, a
    ld d, h
    ld hl, hFFD0            ; X, the list flag and Y of the creating object
    ld b, $05
    call func_3caa
; DE = byte 5 of the new slot (the copy steps only E: a slot never crosses a page).
.fill:
    ld a, [sAF36]
    ld [de], a
    inc e
    ld a, [sAF28]           ; bytes 6-7: the creating slot
    ld [de], a
    inc e
    ld a, [sAF29]
    and $F0
    ld [de], a
    inc e
    ld a, $01               ; loaded
    ld [de], a
    inc e
    inc e
    inc e
    ld a, [sAF37]
    ld [de], a
    inc e
    inc e
    ld a, [sAF38]
    ld [de], a
    ld a, [sAF40]
    inc a
    ld [sAF40], a
.done:
    xor a
    ld [sAF36], a
    ld [sAF37], a
    ld [sAF38], a
    ret
.assert $73BD
.endbody

; The bytes before the facing routine are not known and nothing reaches them.
.unreached $73BD, $73C5

; Places the object at the player: X + 8, and Y lower by an amount that depends on the
; player's form (sA216, sA291).
.body $74C1, $74F4
.entry func_16_74c1
    ldh a, [hFFC0]
    ldh [hFFD4], a
    ldh a, [hFFC1]
    ldh [hFFD3], a
    ldh a, [hFFC2]
    ldh [hFFD1], a
    ldh a, [hFFC3]
    ldh [hFFD0], a
    ld b, $08
    call func_3d32
    ld a, [sA216]
    and a
    jr z, .no_216
    ld a, [sA291]
    and a
    jr nz, .middle
    ld b, $05
    jr .move
.no_216:
    ld a, [sA291]
    and a
    jr z, .middle
    ld b, $14
    jr .move
.middle:
    ld b, $0E
.move:
    jp func_3d3d
.assert $74F5
.endbody

; Takes the position of the object (or list entry) the link points at; sAF07 = 0 while that
; slot is active (status 2), else 1.
.body $74F5, $7510
.entry func_16_74f5
    ldh a, [hFFD6]
    ld h, a
    ldh a, [hFFD7]
    ld l, a
    ld de, hFFD0
    ld b, $05
    call func_3caa
    inc hl                  ; the copy left HL at byte 5: on to the status byte
    inc hl
    inc hl
    ld a, [hl]
    sub $02
    jr z, .active
    ld a, $01
.active:
    ld [sAF07], a
    ret
.assert $7511
.endbody
