; The cursor figure of the map screens: putting it on a cursor position, one frame of a walk
; along a path of bank 0x18, the standing animation, the figure's four sprites (pictures from
; the tables below, positions from the cursor's screen X and Y), the picture shown while the
; player scrolls the overview, and the one-pixel steps of the overview's view.
;
; A path is a run of movement codes (direction bits and style, one step each: 8 frames of
; movement, 4 with bit 4 set), a 0 and the cursor position it arrives at.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $0F

.body $47CA, $4A10
.also $4A31, $4AD6

; A = cursor position: view and figure placed for it, back to the overview's sub-mode.
.entry func_0f_47ca
    ld [sA840], a
.assert $47CD
    call $6EA4
.assert $47D0
    call $6D4C
.assert $47D3
    ld a, $00           ; two-byte load: the standing step lands at 0x47D9
    ld [sA68B], a
    ret

; The figure stands: its walking state is reset and it shifts from foot to foot.
.assert $47D9
.entry func_0f_47d9
    xor a
    ld [sA690], a
    ld a, $08
    ld [sA694], a
    ld a, [sA68C]
    inc a
    ld [sA68C], a
    jp func_0f_47ec.standing_picture

; One frame of a walk. The step-skip pattern slows the walk down (a 1 rotated out: no
; movement this frame); at the end of a step the next path byte is read, and the 0 that ends
; the path puts the cursor on its destination.
.assert $47EC
.entry func_0f_47ec
    ld a, [sA878]
    rrca
    ld [sA878], a
    jp c, func_0f_4901
    ld a, [sA694]
    dec a
    ld [sA694], a
    jr nz, .move
    ld a, $08
    ld [sA694], a
    ld hl, sA692
    inc [hl]
    ld c, [hl]
    jr nz, .pointer_low
    inc hl
    inc [hl]
    dec hl
.pointer_low:
    inc hl
    ld b, [hl]
    ld a, $18
.assert $4812
    call func_3e8f
.assert $4815
    ei
    cp $00              ; two-byte compare: the destination's read lands at 0x4820
    jr nz, .next_step
    ld [sA690], a
    inc bc
    ld a, $18
.assert $4820
    call func_3e8f
.assert $4823
    ei
    ld [sA840], a
    jp func_0f_4901
.next_step:
    ld [sA844], a
    bit 4, a
    jr z, .move
    ld a, $04
    ld [sA694], a
.move:
    ld a, [sA68C]
    inc a
    ld [sA68C], a
    ld a, [sA844]
    and $0F
    jp z, .standing_picture
    ; Up before down; a diagonal code moves in both axes and keeps the horizontal picture.
    ld a, [sA844]
    and $0C
    jr z, .horizontal
    bit 2, a
    jr z, .down
    ld a, [sA68C]
    and $0C
    srl a
    srl a
    add $08
    ld [sA695], a
    ld a, [sA843]
    cp $08
    jr c, .up_view
    dec a
    ld [sA843], a
.up_view:
    ld a, [sA68B]
    and a
.assert $486D
    call z, func_0f_4a84
.assert $4870
    jr .horizontal
.down:
    ld a, [sA68C]
    and $0C
    srl a
    srl a
    add $0C
    ld [sA695], a
    ld a, [sA843]
    cp $8A
    jr nc, .down_view
    inc a
    ld [sA843], a
.down_view:
    ld a, [sA68B]
    cp $00              ; two-byte compare: the scroll call lands at 0x4890
.assert $4890
    call z, func_0f_4aab
.horizontal:
.assert $4893
    ld a, [sA844]
    rrca                ; bit 0, right
    jr nc, .left
    ld a, [sA68C]
    and $0C
    cp $0C
    jr nz, .right_phase
    xor a
    ld [sA68C], a
.right_phase:
    rrca
    rrca
    add $04
    ld [sA695], a
    ld a, [sA842]
    cp $94
    jr nc, .right_view
    inc a
    ld [sA842], a
.right_view:
    ld a, [sA68B]
    and a
.assert $48BC
    call z, func_0f_4a31
.assert $48BF
    jr .walked
.left:
    rrca                ; bit 1, left
    jr nc, .walked
    ld a, [sA68C]
    and $0C
    cp $0C
    jr nz, .left_phase
    xor a
    ld [sA68C], a
.left_phase:
    rrca
    rrca
    ld [sA695], a
    ld a, [sA842]
    cp $08
    jr c, .left_view
    dec a
    ld [sA842], a
.left_view:
    ld a, [sA68B]
    cp $00              ; two-byte compare: the scroll call lands at 0x48E6
.assert $48E6
    call z, func_0f_4a5d
.walked:
.assert $48E9
    jp func_0f_4901
; Nothing reaches these bytes: the standing picture's code begins at its own address.
.unreached $48EC, $48F3
.org $48F4
.standing_picture:
.assert $48F4
    ld a, [sA68C]
    and $18
    rrca
    rrca
    rrca
    add $0C
    ld [sA695], a

; The figure's four sprites: tiles and attributes from its picture (or from the style's own
; records), the fifth sprite beside it from the colour layer, then the positions.
.assert $4901
.entry func_0f_4901
    ld a, [sA695]
    add a
    ld e, a
    ld d, $00
    ld hl, $4AD7        ; the pictures' records, one pointer each
    add hl, de
    ld a, [hl+]
    ld e, a
    ld d, [hl]
    ld a, [sA844]
    swap a
    and $0F
    cp $08
    jr nz, .not_style_8
    ld a, [sA68C]       ; style 8 alternates between two records
    and $08
    ld e, a
    ld d, $00
    ld hl, $4B77
    add hl, de
    ld d, h
    ld e, l
    jr .copy
.not_style_8:
    bit 2, a
    jr z, .style_walkers
    ld de, $4B87
    jr .copy
.style_walkers:
    cp $0A
    jr z, .copy
    bit 1, a
    jr z, .copy
    ; Styles 2, 3 and 0x0B have their own walking and standing records.
    ld a, [sA690]
    cp $00              ; two-byte compare and a second load below: the offsets land at 0x498C
    jr z, .style_standing
    ld a, [sA844]
    bit 1, a
    jr z, .style_right
    ld a, [sA68C]
    and $0C
    add a
    ld e, a
    ld d, $00
    ld hl, $4B8F
    add hl, de
    ld d, h
    ld e, l
    jr .copy
.style_right:
    ld a, [sA844]
    bit 0, a
    jr z, .style_standing
    ld a, [sA68C]
    and $0C
    add a
    ld e, a
    ld d, $00
    ld hl, $4BAF
    add hl, de
    ld d, h
    ld e, l
    jr .copy
.style_standing:
    ld a, [sA68C]
    and $18
    rrca
    rrca
    rrca
    ld e, a
    ld d, $00
    ld hl, .standing_offsets
    add hl, de
    ld e, [hl]
    ld d, $00
    ld hl, $4BCF
    add hl, de
    ld d, h
    ld e, l
    jr .copy
; Where the standing records of each phase begin, from 0x4BCF.
.standing_offsets:
.assert $498C
.data $498C, $498F
.org $4990
.copy:
    ld hl, sA102
    ld a, [de]
    ld [hl+], a
    inc de
    ld a, [de]
    ld [hl], a
    inc de
    ld l, low(sA106)
    ld a, [de]
    ld [hl+], a
    inc de
    ld a, [de]
    ld [hl], a
    inc de
    ld l, low(sA10A)
    ld a, [de]
    ld [hl+], a
    inc de
    ld a, [de]
    ld [hl], a
    inc de
    ld l, low(sA10E)
    ld a, [de]
    ld [hl+], a
    inc de
    ld a, [de]
    ld [hl], a
.assert $49B0
    call $6B83          ; sprite 4, then the positions
.assert $49B3
    ei
    ret

; Sprites 0-3 around the cursor's screen X and Y; a walking figure of a style with bit 5 set
; is drawn 4 pixels right and 8 down.
.assert $49B5
.entry func_0f_49b5
    ld bc, $0000
    ld a, [sA844]
    ld e, a
    and $0F
    jr z, .place
    bit 5, e
    jr z, .place
    ld b, $04
    ld c, $08
.place:
    ld a, [sA843]
    add c
    ld d, a
    ld a, [sA842]
    add b
    ld e, a
    ld hl, sA100
    ld a, d
    ld [hl+], a
    ld a, e
    ld [hl+], a
    inc hl
    inc hl
    ld a, d
    ld [hl+], a
    ld a, e
    add $08
    ld [hl+], a
    inc hl
    inc hl
    ld a, d
    add $08
    ld [hl+], a
    ld a, e
    ld [hl+], a
    inc hl
    inc hl
    ld a, d
    add $08
    ld [hl+], a
    ld a, e
    add $08
    ld [hl], a
    ret

; While the overview is scrolled freely, a five-sprite picture that changes every 16 frames.
.assert $49F4
.entry func_0f_49f4
    ldh a, [hFF97]
    bit 4, a
    jr nz, .second
    ld hl, $4A11
    jr .copy
.second:
    ld hl, $4A21
.copy:
    ld de, sA100
    ld bc, $0014
.loop:
    ld a, [hl+]
    ld [de], a
    inc de
    dec bc
    ld a, b
    or c
    jr nz, .loop
.assert $4A10
    ret

; The two free-scroll pictures; the second one's last four bytes are the first instructions
; of the right step below.
.data $4A11, $4A30

; The view steps of the overview. The guarded ones run only when the walking figure stands on
; the line where the view follows it; the plain ones move the view one pixel within 0-0x160
; across and 0-0x170 down, the scroll shadow with it, and keep the figure in its place on the
; map (not while free scrolling).
.org $4A31
.entry func_0f_4a31
    ld a, [sA842]
    cp $4C
    ret nz
.assert $4A37
; Moves the view one pixel to the right (up to 0x160), the scroll shadow with it.
.entry func_0f_4a37
    ld a, [hFFB9]       ; the view in three-byte loads and stores, as in every step here
    ld l, a
    ld a, [hFFBA]
    ld h, a
    and a
    jr z, .right
    ld a, l
    cp $60
    ret nc
.right:
    inc hl
    ld a, h
    ld [hFFBA], a
    ld a, l
    ld [hFFB9], a
    ld hl, sA2B1
    inc [hl]
    ld a, [sA7A0]
    and a
    ret nz
    ld hl, sA842
    dec [hl]
    ret

.assert $4A5D
; Only with the cursor at X 0x4A: the view one pixel to the left (0F:4A63).
.entry func_0f_4a5d
    ld a, [sA842]
    cp $4A
    ret nz
.assert $4A63
; Moves the view one pixel to the left (down to 0), the scroll shadow with it.
.entry func_0f_4a63
    ld a, [hFFB9]
    ld l, a
    ld a, [hFFBA]
    ld h, a
    or l
    ret z
    dec hl
    ld a, h
    ld [hFFBA], a
    ld a, l
    ld [hFFB9], a
    ld hl, sA2B1
    dec [hl]
    ld a, [sA7A0]
    and a
    ret nz
    ld hl, sA842
    inc [hl]
    ret

.assert $4A84
; Only with the cursor at Y 0x4B: the view one pixel up (0F:4A8A).
.entry func_0f_4a84
    ld a, [sA843]
    cp $4B
    ret nz
.assert $4A8A
; Moves the view one pixel up (down to 0), the scroll shadow with it.
.entry func_0f_4a8a
    ld a, [hFFB7]
    ld l, a
    ld a, [hFFB8]
    ld h, a
    or l
    ret z
    dec hl
    ld a, h
    ld [hFFB8], a
    ld a, l
    ld [hFFB7], a
    ld hl, sA2B0
    dec [hl]
    ld a, [sA7A0]
    and a
    ret nz
    ld hl, sA843
    inc [hl]
    ret

.assert $4AAB
; Only with the cursor at Y 0x4D: the view one pixel down (0F:4AB1).
.entry func_0f_4aab
    ld a, [sA843]
    cp $4D
    ret nz
.assert $4AB1
; Moves the view one pixel down (up to 0x170), the scroll shadow with it.
.entry func_0f_4ab1
    ld a, [hFFB7]
    ld l, a
    ld a, [hFFB8]
    ld h, a
    and a
    jr z, .down
    ld a, l
    cp $70
    ret nc
.down:
    inc hl
    ld a, h
    ld [hFFB8], a
    ld a, l
    ld [hFFB7], a
    ld hl, sA2B0
    inc [hl]
    ld a, [sA7A0]
    and a
    ret nz
    ld hl, sA843
    dec [hl]
.assert $4AD6
    ret
.endbody

; The figure's pictures: one pointer per picture number, the pictures' records (tile and
; attributes of the four sprites), the records of the styles with pictures of their own, and
; their standing records.
.data $4AD7, $4AF6
.data $4AF7, $4B76
.data $4B77, $4BCE
.data $4BCF, $4BE6
