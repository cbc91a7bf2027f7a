; How an object reacts to what the player did to it (the contact event byte hFFE7, set by the
; player's contact routines): consumed, changed to the previous or next kind, restarted with a
; kind's defaults, pushed, or left alone. The kind changes and the consume are also entries that
; bank-16 behaviour calls through the home bank.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $02

.body $45AA, $4736
; The first event bit in the order stomped, projectile, invincible player, touched, bumped
; decides; standing on the object alone (bit 3) or bits 6 and 7 change nothing.
.entry func_02_45aa
    ldh a, [hFFE7]
    ld e, a
    and a
    ret z
    bit 0, e
    jr nz, contact_stomped
    bit 1, e
    jr nz, contact_projectile
    bit 2, e
    jr nz, contact_invincible
    bit 4, e
    jr nz, contact_touched
    bit 5, e
    jr nz, contact_bumped
    ret
contact_stomped:
    xor a
    ldh [hFFDF], a
    ld a, [sA268]
    and a
    jr nz, contact_projectile  ; a stomp consumes while sA268 is set
    ldh a, [hFFE2]
    bit 1, a
    jr z, contact_projectile
    bit 0, a
    jr z, func_02_4633
.assert $45D7
; Previous kind, with sound 3.
.entry func_02_45d7
    ld a, $03
    ld [sA460], a
.assert $45DC
; The previous kind (hFFD5 - 1), then the restart with that kind's defaults.
.entry func_02_45dc
    ld hl, hFFD5
    dec [hl]
    jp func_02_463c     ; JP: with it the consume lands at 0x45FC
.assert $45E3
contact_bumped:
    ld a, $01
    ld [sAF09], a
    jp contact_bumped_class
.assert $45EB
; A projectile hit (sound 6) or the invincible player (sound 0x10) consume the object; a
; pending sound request 9 is kept.
contact_invincible:
    ld b, $10
    jr contact_sound
contact_projectile:
    ld b, $06
contact_sound:
    ld a, [sA460]
    cp $09
    jr z, func_02_45fc
    ld a, b
    ld [sA460], a
.assert $45FC
; Consume: the object is counted (through bank 16) and goes on as kind 0 in its slot.
.entry func_02_45fc
    call func_3a78
    xor a
    ldh [hFFD5], a
    ldh [hFFDF], a
    ldh [hFFDC], a
    ldh [hFFE2], a
    ld a, $01
    ld [sAF3E], a
    ld [sAF09], a
    ret
.assert $4611
; Touched: of the plain classes only class 6 reacts. With B held it jumps two kinds on (once
; until bank 16 clears the latch); without it, it becomes the next kind and is pushed away.
contact_touched:
    ldh a, [hFFE2]
    bit 7, a
    jp nz, contact_touched_class80
    cp $06
    ret nz
    ldh a, [hFF80]
    bit 1, a
    jr z, contact_pushed
    ld a, [sAF3A]
    and a
    ret nz
    ld a, $01
    ld [sAF3A], a
    ldh a, [hFFD5]
    add a, $02
    ldh [hFFD5], a
    jr func_02_463c
.assert $4633
; Next kind, with sound 3.
.entry func_02_4633
    ld a, $03
    ld [sA460], a
.assert $4638
; The next kind (hFFD5 + 1), then the restart with that kind's defaults.
.entry func_02_4638
    ld hl, hFFD5
    inc [hl]
.assert $463C
; Restart with the defaults of the kind in hFFD5, keeping the attribute bits.
.entry func_02_463c
    ldh a, [hFFDD]
    ld [sAF38], a
    call func_02_4240
    ld a, $01
    ld [sAF3E], a
    ret
.assert $464A
; 16 pixels in the player's facing direction; back again when a block is in the way, and then
; the object is turned away from it.
contact_pushed:
    call func_02_4633
    ld a, [sA22B]
    cp $01
    jr nz, contact_push_left
    ld b, $10
    call func_3d32
    call func_02_441a
    ld a, [sAF2F]
    bit 0, a
    ret z
    ld b, $10
    call func_3d22
    ld a, $5F
    ldh [hFFE2], a
    ld a, $01
    ldh [hFFDF], a
    ret
contact_push_left:
    ld b, $10
    call func_3d22
    call func_02_44c8
    ld a, [sAF2F]
    bit 1, a
    ret z
    ld b, $10
    call func_3d32
    ld a, $5F
    ldh [hFFE2], a
    ld a, $02
    ldh [hFFDF], a
    ret
; Touched, classes with bit 7: 0x85 restarts as kind 0x10; 0x80-0x84 and 0x89 restart with
; their own kind's defaults and then become kind 0x10; the others do nothing.
contact_touched_class80:
    cp $85
    jr nz, contact_touched_other
    ld a, $10
    ldh [hFFD5], a
    ld a, $00           ; LD A,0 here, below and in the bump reaction: they land 0x4714
    ldh [hFFDD], a
    jp func_02_463c
contact_touched_other:
    cp $89
    jr z, contact_touched_restart
    cp $85
    ret nc
contact_touched_restart:
    ld a, $00
    ldh [hFFDD], a
    call func_02_463c
    ld a, $10
    ldh [hFFD5], a
    ret
; Bumped from below.
contact_bumped_class:
    ldh a, [hFFE2]
    bit 7, a
    jr nz, contact_bumped_class80
    ld a, $00
    ldh [hFFDF], a
    ldh a, [hFFE2]
    bit 4, a
    jr z, contact_bumped_plain
    bit 3, a
    jr z, contact_bumped_next
    call func_02_45d7
    ld a, $01
    ldh [hFFEB], a
    ret
contact_bumped_next:
    call func_02_4633
    ld a, $01
    ldh [hFFEB], a
    ret
contact_bumped_plain:
    bit 3, a
    jp nz, contact_projectile
    ld a, $06
    ld [sA460], a
    call func_02_463c
    ld a, $01
    ldh [hFFEB], a
    ret
contact_bumped_class80:
    cp $80
    jr nz, contact_bumped_class81
    ; kind 0x11 bumped by a grown player becomes kind 0x12, in its list entry too
    ldh a, [hFFD5]
    cp $11
    jr nz, contact_thrown_up
    ld a, [sA216]
    and a
    jr z, contact_thrown_up
    ldh a, [hFFD7]
    add a, $03
    ld l, a
    ldh a, [hFFD6]
    adc a, $00
    ld h, a
    ld [hl], $12        ; the kind byte of the list entry (origin + 3)
    ld a, $12
    ldh [hFFD5], a
    ld a, $1A
    ldh [hFFDB], a
contact_thrown_up:
    ldh a, [hFFD5]
    add a, $70
    ldh [hFFE2], a
    ld a, $01
    ldh [hFFDF], a
    ld b, $10
.assert $4714
    call func_3a64
.assert $4717
    ld a, $08
    ld [sA460], a
    ld a, $10
    ldh [hFFD2], a
    ret
; Classes 0x81 and up restart with their kind's defaults but keep their class.
contact_bumped_class81:
    ld [sAFCC], a
    call func_02_463c
    ld a, [sAFCC]
    ldh [hFFE2], a
    ld a, $00           ; LD A,0 and the three-byte store: they land the tables at 0x4737
    ld [sAFCC], a
    ld a, $02
    ld [hFFEB], a
    ret
.assert $4737
.endbody
