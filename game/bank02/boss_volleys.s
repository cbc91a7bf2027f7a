; Boss kind 0x10, states 3-8: it hovers on one side of the screen with a bobbing motion and fires
; volleys (it places the parts of slots 1 and 2 of the table beside itself and gives them a
; shape), then swoops across the screen along a V and is placed on the other side. And kind 0x11,
; the projectile: it waits in shape 0x0E and flies off horizontally as soon as it has another.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $02

; State 3: volleys on the right side, one every 0x60 runs while the count lasts; then the swoop
; to the left from the swoop table's entry 0x5C. Slots 1 and 2 are loaded only while they wait in
; state 0 (the volley counts anyway): slot 1 beside the boss, slot 2 0x10 below it.
.body $6132, $6189
.entry func_02_6132
    ld a, [sAFC7]
    and a
    jr nz, .fire
.swoop:
    xor a
    ldh [hFFE8], a
    ldh a, [hFFDF]
    inc a
    ldh [hFFDF], a
    ld a, $5C
    ldh [hFFE0], a
    ret
.fire:
    call func_02_61b3
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
    ld a, [sAD2F]
    and a
    jr nz, .slot_2
    ld hl, sAD29
    ldh a, [hFFD9]
    ld [hl+], a
    ldh a, [hFFDA]
    sub $08
    ld [hl+], a
    ld a, $3B
    ld [hl+], a
    inc hl
    ldh a, [hFFDD]
    ld [hl], a
.slot_2:
    ld a, [sAD4F]
    and a
    jr nz, .count
    ld hl, sAD49
    ldh a, [hFFD9]
    add a, $10
    ld [hl+], a
    ldh a, [hFFDA]
    ld [hl+], a
    ld a, $3C
    ld [hl+], a
    inc hl
    ldh a, [hFFDD]
    ld [hl], a
.count:
    ld a, [sAFC7]
    dec a
    ld [sAFC7], a
    ld a, $60
    ldh [hFFEC], a
    ret
.assert $618A
.endbody

; State 6: volleys on the left side, as state 3 with slot 1 on the boss's right.
.body $618A, $61B2
.entry func_02_618a
    ld a, [sAFC7]
    and a
    jr z, func_02_6132.swoop
    call func_02_61b3
    ldh a, [hFFEC]
    dec a
    ldh [hFFEC], a
    ret nz
    ld a, [sAD2F]
    and a
    jr nz, func_02_6132.slot_2
    ld hl, sAD29
    ldh a, [hFFD9]
    ld [hl+], a
    ldh a, [hFFDA]
    add a, $08
    ld [hl+], a
    ld a, $3B
    ld [hl+], a
    inc hl
    ldh a, [hFFDD]
    ld [hl], a
    jr func_02_6132.slot_2
.assert $61B3
.endbody

; One bobbing step: down slowing to a stop, then up speeding up, then the turn at full speed.
.body $61B3, $61D3
.entry func_02_61b3
    ldh a, [hFFE8]
    and a
    jr nz, .up
    call func_02_71e4
    call func_02_7276
    jr .end
.up:
    call func_02_7183
    call func_02_7270
.end:
    ldh a, [hFFE0]
    cp c
    ret nz
    xor a
    ldh [hFFE0], a
    ldh a, [hFFE8]
    xor $01
    ldh [hFFE8], a
    ret
.assert $61D4
.endbody

; State 4: the down half of the swoop to the left, the swoop table read from 0x5C down to 1.
.body $61D4, $61F6
.entry func_02_61d4
    ld b, $01
    call func_02_7276
    ld hl, $5595
    call func_02_716b
    call func_02_7264
    ldh a, [hFFE0]
    dec a
    ldh [hFFE0], a
    ret nz
    ld a, $01
    ldh [hFFE0], a
    ld a, $05
    ldh [hFFDF], a
    ldh a, [hFFDD]
    xor $20
    ldh [hFFDD], a
    ret
.assert $61F7
.endbody

; State 5: the up half, the table read from 1 up to 0x5C; then placed at the left (Y 0x30,
; X 0x20) with 0-3 volleys to fire.
.body $61F7, $6228
.entry func_02_61f7
    ld b, $01
    call func_02_7270
    ld hl, $5595
    call func_02_716b
    call func_02_7264
    ldh a, [hFFE0]
    inc a
    ldh [hFFE0], a
    cp $5D
    ret nz
    xor a
    ldh [hFFE0], a
    ld a, $06
    ldh [hFFDF], a
    ld a, $30
    ldh [hFFD9], a
    ld a, $20
    ldh [hFFDA], a
    ld a, $50
    ldh [hFFEC], a
    ld a, [rDIV]        ; three-byte read: lands 0x6229
    and $03
    ld [sAFC7], a
    ret
.assert $6229
.endbody

; State 7: the down half of the swoop to the right.
.body $6229, $624B
.entry func_02_6229
    ld b, $01
    call func_02_7276
    ld hl, $5595
    call func_02_716b
    call func_02_726a
    ldh a, [hFFE0]
    dec a
    ldh [hFFE0], a
    ret nz
    ld a, $01
    ldh [hFFE0], a
    ld a, $08
    ldh [hFFDF], a
    ldh a, [hFFDD]
    xor $20
    ldh [hFFDD], a
    ret
.assert $624C
.endbody

; State 8: the up half; then placed at the right (Y 0x30, X 0x90) with 0-3 volleys.
.body $624C, $627D
.entry func_02_624c
    ld b, $01
    call func_02_7270
    ld hl, $5595
    call func_02_716b
    call func_02_726a
    ldh a, [hFFE0]
    inc a
    ldh [hFFE0], a
    cp $5D
    ret nz
    xor a
    ldh [hFFE0], a
    ld a, $03
    ldh [hFFDF], a
    ld a, $50
    ldh [hFFEC], a
    ld a, $30
    ldh [hFFD9], a
    ld a, $90
    ldh [hFFDA], a
    ld a, [rDIV]        ; three-byte read: lands 0x627E
    and $03
    ld [sAFC7], a
    ret
.assert $627E
.endbody

; Kind 0x11, the projectile: in state 0 it waits while its shape is 0x0E; given another shape it
; becomes harmful to the player and flies the way it faces.
.body $627E, $6296
.entry func_02_627e
    ldh a, [hFFDF]
    and a
    jr nz, .states
    ldh a, [hFFDB]
    cp $0E
    ret z
    ld a, $40
    ldh [hFFE2], a
    call func_3cb1
    ld a, $09
    ld [sA478], a
    ret
.states:
    dec a
.assert $6296
    rst $28
.assert $6297
.endbody
.data $6297, $629A

; State 1 of the projectile: 3 pixels to the left on even passes.
.body $629B, $62A6
.entry func_02_629b
    ldh a, [hFFF0]
    and $01
    ret nz
    ld b, $03
    call func_02_7264
    jr func_02_62a7.off_screen
.assert $62A7
.endbody

; State 2 of the projectile: 3 pixels to the right; off the screen (X 0xB8 or more, also past 0
; on the left) it waits again in shape 0x0E.
.body $62A7, $62BD
.entry func_02_62a7
    ldh a, [hFFF0]
    and $01
    ret nz
    ld b, $03
    call func_02_726a
.off_screen:
    ldh a, [hFFDA]
    cp $B8
    ret c
    ld a, $0E
    ldh [hFFDB], a
    xor a
    ldh [hFFDF], a
    ret
.assert $62BE
.endbody
