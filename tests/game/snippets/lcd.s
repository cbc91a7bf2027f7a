; Busy-waits on the LCD with the VBlank interrupt enabled and serviced (its handler counts in
; 0xFF81): STAT mode polls, LY waits, a STAT bit tested through HL, the VBlank masked while LY
; passes 0x90 and unmasked with its request pending, and a HALT until the next VBlank. Every
; wait ends with a call of lcd_mark, which the tests watch.
.allow_gaps             ; test bodies leave room to spare
.bank 0
.body $0700, $07FF

t_lcd_waits:
    xor a
    ldh [$ff0f], a
    ldh [$ff81], a
    ld a, $01
    ldh [$ffff], a
    ei
    ld b, 3             ; the waits go round three times, from three points of a frame
.round:
.drawing:
    ldh a, [$ff41]
    and $03
    cp $03
    jr nz, .drawing
    call lcd_mark
.hblank:
    ldh a, [$ff41]
    and $03
    jr nz, .hblank
    call lcd_mark
    ld hl, $ff41
.oam_scan:
    bit 1, [hl]
    jr z, .oam_scan
    call lcd_mark
.line_90:
    ldh a, [$ff44]
    cp $90
    jr nz, .line_90
    call lcd_mark
.line_0:
    ldh a, [$ff44]
    and a
    jr nz, .line_0
    call lcd_mark
    xor a
    ldh [$ffff], a      ; the VBlank masked while LY passes 0x90
.line_91:
    ldh a, [$ff44]
    cp $91
    jr nz, .line_91
    ld a, $01
    ldh [$ffff], a      ; its request is pending: taken after the next instruction
    call lcd_mark
    halt                ; until the next VBlank
    call lcd_mark
.line_30:
    ldh a, [$ff44]
    cp $30
    jr nz, .line_30
    call lcd_mark
    dec b
    jr nz, .round
    di
    xor a
    ldh [$ffff], a
    ret

lcd_mark:
    ret
