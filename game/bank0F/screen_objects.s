; The overview's screen objects: a list of 18 pictures placed in the map's world (4 bytes
; each: the high nibbles of X and Y, X low, Y low, layout number or 0xFF for none), their
; animations, and the drawer that turns the visible ones into sprites every frame. The objects
; use sprite slots 13 and up; the figure and the rest of the screen keep the first ones.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $0F

; The list as the overview starts it, drawn once at once.
.body $4BE7, $4BFC
.entry func_0f_4be7
    xor a
    ld [sA781], a
    ld hl, $4BFD
    ld de, sA6B5
    ld b, $48
.copy:
    ld a, [hl+]
    ld [de], a
    inc de
    dec b
    jr nz, .copy
.assert $4BF9
    call func_0f_4fc8
.assert $4BFC
    ret
.endbody

; The initial list; eight bytes nobody reads; the layout pointers and the layouts (pieces of
; Y offset, X offset, tile, attributes, ended by a tile of 0xFF); the addresses of the six
; progress bytes that show objects 4-9.
.data $4BFD, $4C44
.data $4C45, $4C4C
.data $4C4D, $4E36
.data $4E37, $4E42

; Objects 4-9 stand for places: shown (layout 2) once their place is done, else absent.
.body $4E43, $4E6A
.entry func_0f_4e43
    ld c, $00
.next:
    ld a, c
    add a
    ld e, a
    ld d, $00
    ld hl, $4E37        ; the place of each object
    add hl, de
    ld a, [hl+]
    ld h, [hl]
    ld l, a
    ld b, [hl]
    ld a, c
    add a
    add a
    ld e, a
    ld hl, sA6C8
    add hl, de
    ld a, $02
    bit 7, b
    jr nz, .store
    ld a, $FF
.store:
    ld [hl], a
    inc c
    ld a, c
    cp $06
    jp c, .next         ; absolute: the routine ends at 0x4E6A
.assert $4E6A
    ret
.endbody

; One animation step of the objects, once per frame before they are drawn: objects 4-9 cycle
; through layouts 2-4, objects 1-3 drift sideways, objects 16 and 17 twinkle at places picked
; by chance, and object 14 runs its sequence once the fixed walk has started it, showing or
; hiding objects 10-13 and 15 by where it stands.
.body $4E6B, $4FA7
.entry func_0f_4e6b
    ld a, [sA69A]
    and $07
    jr nz, .drift
    ld a, [sA780]
    inc a
    cp $03
    jr c, .cycle
    xor a
.cycle:
    ld [sA780], a
    add $02
    ld c, a
    ld hl, sA6C8
    ld de, $0004
    ld b, $06
.cycle_next:
    ld a, [hl]
    cp $FF
    jr z, .cycle_absent
    ld [hl], c
.cycle_absent:
    add hl, de
    dec b
    jr nz, .cycle_next
.drift:
    ld a, [sA69A]
    and $03
    jr nz, .sequence
    ld a, [sA781]
    inc a
    ld [sA781], a
    ld hl, sA6BA
    ld de, $0004
    ld b, $03
    bit 6, a
    jr z, .drift_left
.drift_right:
    inc [hl]
    add hl, de
    dec b
    jr nz, .drift_right
    jr .twinkle
.drift_left:
    dec [hl]
    add hl, de
    dec b
    jr nz, .drift_left
.twinkle:
    ld a, [sA7A9]
    and a
    jr nz, .twinkle_on
    ld a, [rDIV]
    and $72
    jr nz, .sequence
    ld a, $04
    ld [sA7A9], a
.twinkle_on:
    ld a, $FF
    ld [sA6F8], a
    ld [sA6FC], a
    ld a, [sA7A9]
    dec a
    ld [sA7A9], a
    bit 0, a
    jr z, .sequence
    ld a, $0A
    ld [sA6F8], a
    ld [sA6FC], a
    ld a, [rDIV]
    and $0E
    srl a               ; place p of eight
    add a
    ld e, a
    ld d, $00
    ld hl, $4FA8        ; places of object 16
    add hl, de
    ld a, [hl+]
    ld [sA6F6], a
    ld a, [hl]
    ld [sA6F7], a
    ld a, [rDIV]
    and $E0
    swap a
    srl a               ; place q of eight
    add a
    ld e, a
    ld d, $00
    ld hl, $4FB8        ; places of object 17
    add hl, de
    ld a, [hl+]
    ld [sA6FA], a
    ld a, [hl]
    ld [sA6FB], a
.sequence:
    ld a, [sA789]
    and a
    ret z
    inc a
    ld [sA789], a
    ld d, a
    ld c, $00
    cp $10
    jr c, .phase
    sub $02
    rrca
    rrca
    rrca
    and $03
    ld c, a
.phase:
    ld a, d
    cp $58
    jr c, .moving
    ld hl, sA6F0
.assert $4F36
    ld a, $05
.assert $4F38
    ld [hl], a
.assert $4F39
    ret
.moving:
    ld a, d
    cp $2C
    jr nc, .back
    ld a, [sA6EE]       ; first to the left,
    dec a
    ld [sA6EE], a
    jr .picture
.back:
    ld a, [sA6EE]       ; then back to the right
    inc a
    ld [sA6EE], a
    ld c, $00
.picture:
    ld e, a
    ld a, c
    add $05
    ld [sA6F0], a
    ld a, $FF
    ld [sA6E0], a
    ld [sA6E4], a
    ld [sA6E8], a
    ld [sA6EC], a
    ld [sA6F4], a
    ld a, e
    sub $58
    srl a
    srl a
    srl a
    and $07
    ld b, a
    ld a, b
    cp $06
    jr nc, .shown
    ld a, $0B
    ld [sA6E0], a
    ld a, b
    cp $05
    jr nc, .shown
    ld a, $0B
    ld [sA6E4], a
    ld a, b
    cp $04
    jr nc, .shown
    ld a, $0B
    ld [sA6E8], a
    ld a, b
    cp $03
    jr nc, .shown
    ld a, $0B
    ld [sA6EC], a
    ld a, b
    cp $02
    jr nc, .shown
    ld a, $0B
    ld [sA6F4], a
.shown:
.assert $4FA7
    ret
.endbody

; Eight places (X low, Y low) for each twinkling object.
.data $4FA8, $4FB7
.data $4FB8, $4FC7

; Every frame: the animation step, then sprite slots 13-39 rebuilt from the visible objects.
.body $4FC8, $50D6
.entry func_0f_4fc8
    call func_0f_4e6b
.assert $4FCB
    ld hl, $A138
    ld b, $6C
    xor a
.clear:
    ld [hl+], a
    dec b
    jr nz, .clear
    ld a, $0D
    ld [sA6B3], a
    ld hl, sA6B5
    ld b, $12
.object:
    push bc
    push hl
    inc hl
    inc hl
    inc hl
    ld a, [hl]
    cp $FF
    jr z, .next
    dec hl
    dec hl
    dec hl
.assert $4FEC
    call func_0f_5044
.assert $4FEF
    ld e, a
    ld a, [sA6B4]
    and a
.assert $4FF4
    call z, func_0f_5001
.next:
.assert $4FF7
    pop hl
    ld de, $0004
    add hl, de
    pop bc
    dec b
    jr nz, .object
    ret

; E = layout number, B and C = screen X and Y bases: the layout's pieces into the free slots
; from sA6B3 on, as long as there are any (the last slot lies past what reaches the screen).
.assert $5001
.entry func_0f_5001
    ld a, e
    add a
    ld e, a
    ld d, $00
    ld hl, $4C4D        ; layout pointers
    add hl, de
    ld a, [hl+]
    ld e, a
    ld d, [hl]
    ld a, [sA6B3]
    cp $28
    ret nc
    ld l, a
    ld h, $00
    add hl, hl
    add hl, hl
    push de
    ld de, sA104
    add hl, de
    pop de
.piece:
    ld a, [sA6B3]
    cp $28
    ret nc
    ld a, [de]
    add c
    ld [hl+], a
    inc de
    ld a, [de]
    add b
    ld [hl+], a
    inc de
    ld a, [de]
    cp $FF
    jr z, .end
    ld [hl+], a
    inc de
    ld a, [de]
    ld [hl+], a
    inc de
    ld a, [sA6B3]
    inc a
    ld [sA6B3], a
    jr .piece
.end:
    dec hl
    xor a
    ld [hl-], a
    ld [hl], a
.assert $5043
    ret

; HL = an object entry: whether it lies near enough to the view to be drawn (sA6B4 = 0, else
; 0xFF), and if so its screen position with the sprite offsets, B = X + 8, C = Y + 16.
; Returns A = the layout number with HL on it. High nibbles 0-6 all count as 6 here, both for
; the object and for the view.
.assert $5044
.entry func_0f_5044
    ld a, [hl+]
    ld d, a             ; the high nibbles
    ld a, [hl+]
    ld e, a             ; X low
    push hl
    xor a
    ld [sA6B4], a
    ; X against the view: outside when X <= VX - 0x30 or X > VX + 0xD0.
    ld a, [sA681]
    or $06
    ld b, a
    ld a, [sA680]
    sub $30
    ld c, a
    ld a, b
    sbc $00
    ld b, a             ; BC = VX - 0x30
    ld a, d
    swap a
    and $0F
    or $06
    ld h, a
    ld l, e             ; HL = X
    ld a, c
    sub l
    ld a, b
    sbc h
    jr nc, .outside     ; VX - 0x30 >= X
    ld a, [sA681]
    or $06
    ld b, a
    ld a, [sA680]
    add $D0
    ld c, a
    ld a, b
    adc $00
    ld b, a             ; BC = VX + 0xD0
    ld a, c
    sub l
    ld a, b
    sbc h
    jr c, .outside      ; VX + 0xD0 < X
    ; Y against the view: outside when Y <= VY - 0x38 or Y > VY + 0xC8.
    pop hl
    push hl
    ld e, [hl]          ; Y low
    ld a, [sA683]
    or $06
    ld b, a
    ld a, [sA682]
    sub $38
    ld c, a
    ld a, b
    sbc $00
    ld b, a
    ld a, d
    and $0F
    or $06
    ld h, a
    ld l, e             ; HL = Y
    ld a, c
    sub l
    ld a, b
    sbc h
    jr nc, .outside
    ld a, [sA683]
    or $06
    ld b, a
    ld a, [sA682]
    add $C8
    ld c, a
    ld a, b
    adc $00
    ld b, a
    ld a, c
    sub l
    ld a, b
    sbc h
    jr c, .outside
    ; Inside: the screen position.
    pop hl
    dec hl
    ld a, [sA680]
    ld c, a
    ld a, [hl+]
    sub c
    add $08
    ld b, a
    ld a, [sA682]
    ld e, a
    ld a, [hl+]
    sub e
    add $10
    ld c, a
    ld a, [hl]
    ret
.outside:
    ld a, $FF
    ld [sA6B4], a
    pop hl
    inc hl
    ld a, [hl]
    ret
.endbody
