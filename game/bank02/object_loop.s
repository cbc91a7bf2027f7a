; The object update loop of the normal levels: the camera windows, the slot states (loaded,
; active, parked, removed) and the hand-over of every active object to its behaviour in bank 16
; and to the level bank's drawing routine.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $02

; Once per in-level frame. The windows are 16-bit camera distances, stored big-endian upper
; bound first; a lower bound below 0 becomes 0 (LD A,0 in the five clears: the two bytes each
; they take more than XOR A land the behaviour step at 0x418D).
.body $4000, $418C
.entry func_02_4000
    ; activation window in X: camera X +/- 0x60
    ldh a, [hFFCA]
    add a, $60
    ld [sAF0B], a
    ldh a, [hFFCB]
    adc a, $00
    ld [sAF0A], a
    ldh a, [hFFCA]
    sub $60
    ld [sAF0D], a
    ldh a, [hFFCB]
    sbc a, $00
    ld [sAF0C], a
    jr nc, .x60_done
    ld a, $00
    ld [sAF0C], a
    ld [sAF0D], a
.x60_done:
    ; spawn edges in X: camera X +/- 0x70
    ldh a, [hFFCA]
    add a, $70
    ld [sAF13], a
    ldh a, [hFFCB]
    adc a, $00
    ld [sAF12], a
    ldh a, [hFFCA]
    sub $70
    ld [sAF15], a
    ldh a, [hFFCB]
    sbc a, $00
    ld [sAF14], a
    jr nc, .x70_done
    ld a, $00
    ld [sAF14], a
    ld [sAF15], a
.x70_done:
    ; keep window in X: camera X +/- 0xA0
    ldh a, [hFFCA]
    add a, $A0
    ld [sAF1B], a
    ldh a, [hFFCB]
    adc a, $00
    ld [sAF1A], a
    ldh a, [hFFCA]
    sub $A0
    ld [sAF1D], a
    ldh a, [hFFCB]
    sbc a, $00
    ld [sAF1C], a
    jr nc, .xa0_done
    ld a, $00
    ld [sAF1C], a
    ld [sAF1D], a
.xa0_done:
    ; Which way the camera moved since the last call, high bytes first. On an equal camera A
    ; still holds the camera X low byte when it is stored as the direction.
    ld a, [sAF24]
    ld b, a
    ldh a, [hFFCB]
    cp b
    jr c, .moved_left
    jr nz, .moved_right
    ld a, [sAF25]
    ld b, a
    ldh a, [hFFCA]
    cp b
    jr c, .moved_left
    jr nz, .moved_right
    ld [sAF22], a
    ld a, $FF
    ld [sAF00], a       ; no spawn column this frame
    jr .direction_done
.moved_left:
    ld a, $FF
    ld [sAF22], a
    ld a, [sAF14]
    ld [sAF00], a
    ld a, [sAF15]
    and $F8
    ld [sAF01], a
    jr .direction_done
.moved_right:
    ld a, $01
    ld [sAF22], a
    ld a, [sAF12]
    ld [sAF00], a
    ld a, [sAF13]
    and $F8
    ld [sAF01], a
.direction_done:
    ; activation window in Y: camera Y +/- 0x60
    ldh a, [hFFC8]
    add a, $60
    ld [sAF0F], a
    ldh a, [hFFC9]
    adc a, $00
    ld [sAF0E], a
    ldh a, [hFFC8]
    sub $60
    ld [sAF11], a
    ldh a, [hFFC9]
    sbc a, $00
    ld [sAF10], a
    jr nc, .y60_done
    ld a, $00
    ld [sAF10], a
    ld [sAF11], a
.y60_done:
    ; keep window in Y: camera Y +/- 0xA0
    ldh a, [hFFC8]
    add a, $A0
    ld [sAF17], a
    ldh a, [hFFC9]
    adc a, $00
    ld [sAF16], a
    ldh a, [hFFC8]
    sub $A0
    ld [sAF19], a
    ldh a, [hFFC9]
    sbc a, $00
    ld [sAF18], a
    jr nc, .ya0_done
    ld a, $00
    ld [sAF18], a
    ld [sAF19], a
.ya0_done:
    ; the player's reference point for object code (little-endian)
    ldh a, [hFFC2]
    add a, $08
    ld [sAF30], a
    ldh a, [hFFC3]
    adc a, $00
    ld [sAF31], a
    ldh a, [hFFC0]
    add a, $20
    ld [sAF32], a
    ldh a, [hFFC1]
    adc a, $00
    ld [sAF33], a
    ; the engine's frame counter moves on every second call
    ld a, [sAF08]
    xor $01
    ld [sAF08], a
    jr z, .counted
    ldh a, [hFFF0]
    inc a
    ldh [hFFF0], a
.counted:
    ld hl, sAD08        ; status byte of slot 0
.slot:
    xor a
    ld [sAF3E], a
    ld [sAF2E], a
    ld a, h
    ld [sAF28], a
    ld a, l
    ld [sAF29], a
    ld a, [hl]
    and a
    jr z, .next
    cp $01
    jr nz, .active
    call func_02_426d
    ld a, [sAF3E]
    and a
    jr nz, .next
    call func_02_41f7
    jr .next
.active:
    call func_02_426d
    ld a, [sAF3E]
    and a
    jr nz, .next
    call func_02_428f
    ld a, [sAF3E]
    and a
    jr nz, .next
    call func_02_418d
.next:
    ; the routines above change every register: the slot comes back from sAF28/sAF29
    ld a, [sAF28]
    ld h, a
    ld a, [sAF29]
    ld l, a
    ld de, $0020
    add hl, de
    ld a, h
    cp high(sAF08)
    jr nz, .slot
    call func_02_4c31
    ldh a, [hFFCB]
    ld [sAF24], a
    ldh a, [hFFCA]
    ld [sAF25], a
    ret
.assert $418D
.endbody

; Behaviour of the active object whose status byte sAF28/sAF29 addresses: the kind's behaviour
; in bank 16 (contact reaction first), then the level bank draws it. The contact event byte is
; kept for the next frame unless the behaviour ran.
.body $418D, $41A6
.entry func_02_418d
    call func_02_41a7
.assert $4190
    call func_3a50
.assert $4193
    call func_3c80
.assert $4196
    ld a, [sAF09]
    and a
    jr z, .events_kept
    xor a
    ldh [hFFE7], a
.events_kept:
    xor a
    ld [sAF09], a
    call func_02_41ba
    ret
.assert $41A7
.endbody

; Activation of a loaded object: inside camera X +/- 0x60 and Y +/- 0x60, on frames with the
; engine counter even. The slot itself becomes active and gets its contact class back.
.body $41F7, $423F
.entry func_02_41f7
    ldh a, [hFFF0]
    bit 0, a
    ret nz
    ld hl, sAF0A
    ld de, sAF02
    ld b, $04
    call func_3caa
    call func_02_42d5
    ld a, [sAF2A]
    and a
    ret z
    ld hl, sAF0E
    ld de, sAF02
    ld b, $04
    call func_3caa
    call func_02_4306
    ld a, [sAF2A]
    and a
    ret z
    ld a, [sAF28]
    ld h, a
    ld a, [sAF29]
    ld l, a
    ld [hl], $02        ; active
    ld a, l
    add a, $09
    ld l, a
    ld a, [hl+]         ; byte 0x11, the class held while loaded
    ld [hl], a          ; byte 0x12
    ld hl, sAF40
    dec [hl]
    ld hl, sAF41
    inc [hl]
    ld a, $01
    ld [sAF3E], a
    ret
.assert $4240
.endbody

; Keep test in X (slots loaded or active), on frames with the engine counter odd: outside
; camera X +/- 0xA0 the object is removed through bank 16 and its cleared record saved.
.body $426D, $42D4
.entry func_02_426d
    ldh a, [hFFF0]
    bit 0, a
    ret z
    ld hl, sAF1A
    ld de, sAF02
    ld b, $04
    call func_3caa
    call func_02_42d5
    ld a, [sAF2A]
    and a
    ret nz
.remove:
    call func_02_41a7
.assert $4288
    call func_3c6c
.assert $428B
    call func_02_41ba
    ret
.assert $428F
; Keep test in Y (active slots), on frames with the engine counter even. Outside camera
; Y +/- 0xA0 a list object is parked; kind 0x10 (of the record as last loaded: this slot is not
; loaded here) and objects not from the list are removed.
.entry func_02_428f
    ldh a, [hFFF0]
    bit 0, a
    ret nz
    ld hl, sAF16
    ld de, sAF02
    ld b, $04
    call func_3caa
    call func_02_4306
    ld a, [sAF2A]
    and a
    ret nz
    ldh a, [hFFD5]
    cp $10
    jr z, func_02_426d.remove
    ld hl, sAF28
    ld a, [hl+]
    ld l, [hl]
    ld h, a             ; the status byte
    dec l
    dec l
    ld a, [hl+]         ; origin high byte
    cp $AD
    jr nc, func_02_426d.remove
    inc l
    ld [hl], $01        ; loaded again
    ld a, l
    add a, $09
    ld l, a             ; byte 0x11
    inc l
    ld a, [hl]          ; byte 0x12, the contact class
    ld [hl], $00
    dec l
    ld [hl], a          ; held in byte 0x11
    ld a, $03
    ld [sAF3E], a
    ld hl, sAF41
    dec [hl]
    ld hl, sAF40
    inc [hl]
    ret
.assert $42D5
.endbody

; Window tests: sAF2A = 1 when the slot's X (0x42D5) or Y (0x4306), read big-endian from the
; slot, lies within sAF04:sAF05 .. sAF02:sAF03, both ends inside; the upper bound is tested first.
.body $42D5, $4317
.entry func_02_42d5
    xor a
    ld [sAF2A], a
    ld a, [sAF28]
    ld h, a
    ld a, [sAF29]
    and $F0
    ld l, a
.compare:
    ld a, [hl+]
    ld d, a
    ld e, [hl]
    ld a, [sAF02]
    cp d
    ret c
    jr nz, .lower
    ld a, [sAF03]
    cp e
    ret c
.lower:
    ld a, [sAF04]
    cp d
    jr c, .inside
    ret nz
    ld a, [sAF05]
    cp e
    jr c, .inside
    ret nz
.inside:
    ld a, $01
    ld [sAF2A], a
    ret
.assert $4306
; Y window test of the slot in sAF28/sAF29 against sAF02-sAF05: sAF2A = 1 inside.
.entry func_02_4306
    xor a
    ld [sAF2A], a
    ld a, [sAF28]
    ld h, a
    ld a, [sAF29]
    and $F0
    add a, $03
    ld l, a
    jr func_02_42d5.compare
.assert $4318
.endbody
