; Drawing routines shared by the closing sequence's steps: the wave band, a raster effect that
; rewrites SCX in every HBlank of a band of lines, and the sprite groups of the figure and the
; objects, drawn through the sprite-group drawer of bank 01 (0x2B27 maps it and comes back).
; None takes register input and none keeps a register.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $1A

; The wave band, lines 0x10 up to 0xA2DF. It is also its steps' sound tick, made while the top
; lines are drawn. Consecutive lines take consecutive entries of the table; the phase moves on
; every 4 frames, so the wave climbs the picture. Each pass writes in the HBlank it found,
; shaping the line that follows; a pass that ends in the same HBlank writes again.
.body $4400, $444E
.entry func_1a_4400
.top:
    ld a, [rLY]
    cp $0C
    jp nc, .top
.assert $4408
    call func_2a96
.assert $440B
.first_line:
    ld a, [rLY]
    cp $10
    jp c, .first_line
.band:
    ld a, [rSTAT]
    and $03
    jp nz, .band
    ld a, [hFF97]
    and $3C
    rrca
    rrca                ; the phase, 0-15
    ld b, a
    ld a, [rLY]
    add b
    and $0F
    ld e, a
    ld d, $00
    ld hl, $444F
    add hl, de
    ld a, [hl]
    ld [rSCX], a
    ld a, [rLY]
    ld b, a
    ld a, [sA2DF]
    cp b
    jr z, .last
    jp nc, .band        ; while LY is below the band's last line
.last:
    ld a, [rSTAT]
    and $03
    jp nz, .last
    ld a, $00
    ld [rSCX], a
    ret
.assert $444F
.endbody

; The wave: one SCX value per line, 16 lines.
.data $444F, $445E

; The figure in front of the background, three images of 16 calls each.
.body $445F, $4491
.entry func_1a_445f
    ld a, $00
    ld [hFFBB], a
    ld a, $01
    ld [hFFC7], a       ; with the palette offset
    ld a, [sA222]
    inc a
    cp $30
    jr c, .keep
    xor a
.keep:
    ld [sA222], a
    ld a, $54
    ld [hFFC5], a
    ld a, [sA2E1]
    ld [hFFC4], a
    ld a, [sA222]
    rrca
    rrca
    rrca
    rrca
    and $0F
    add $E5
    ld [hFFC6], a
.assert $448E
    call func_2b27
.assert $4491
    ret
.assert $4492
.endbody

; The figure behind the background; the drawer's return runs straight on into the object
; below it.
.body $4492, $44DF
.entry func_1a_4492
    ld a, $01
    ld [hFFBB], a
    ld a, $00
    ld [hFFC7], a
    ld a, [sA222]
    inc a
    cp $30
    jr c, .keep
    ld a, $00           ; two bytes here where 0x445F has one: lands 0x44C2
.keep:
    ld [sA222], a
    ld a, $54
    ld [hFFC5], a
    ld a, [sA2E1]
    ld [hFFC4], a
    ld a, [sA222]
    rrca
    rrca
    rrca
    rrca
    and $0F
    add $E8
    ld [hFFC6], a
.assert $44C2
    call func_2b27
.assert $44C5
; The object 0x34 lines below the figure; the priority flag stays as the last group left it.
.entry func_1a_44c5
    ld a, $00
    ld [hFFC7], a
    ld a, [sA2E1]
    add $34
    ld [hFFC4], a
    ld a, $4F
    ld [hFFC5], a
    ld a, $EB
    ld [hFFC6], a
.assert $44DC
    call func_2b27
.assert $44DF
    ret
.assert $44E0
.endbody

; The animated object at its fixed place: eight images of 4 frames each, and its sound on
; every odd frame.
.body $44E0, $4517
.entry func_1a_44e0
    ld a, [hFF97]
    and $01
    jr z, .even
    ld a, $18
    ld [sA470], a
.even:
    ld a, $00
    ld [hFFC7], a
    ld a, $01
    ld [hFFBB], a
    ld a, $60
    ld [hFFC4], a
    ld a, $4F
    ld [hFFC5], a
    ld a, [hFF97]
    and $1C
    srl a
    srl a               ; shifts, not rotates: lands the call at 0x4514
    ld e, a
    ld d, $00
    ld hl, $4518
    add hl, de
    ld a, [hl]
    ld [hFFC6], a
.assert $4514
    call func_2b27
.assert $4517
    ret
.assert $4518
.endbody

; The object's eight group numbers.
.data $4518, $451F

; A step that is over at once.
.body $4520, $4527
.entry func_1a_4520
    ld a, [sA2DD]
    inc a
    ld [sA2DD], a
    ret
.assert $4528
.endbody
