; The entries of the bonus games, the crane screen and the ladder screen. Each screen is entered in
; two halves joined by a trip through a colour hook of bank 0x26: the first half silences the
; music, switches the LCD off and far-jumps to the hook, which loads the screen's colours and far-
; jumps back to the second half with the tile copy's source pushed (AF, then HL) and its count
; and destination in BC and DE. The second half copies the tiles, clears the screen's variables
; and builds the rest; its RET returns to the caller of the first half. Also here: the bonus
; games' price check, the figure shown on their screens, their sounds and their frame step.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $0F

; ---- the bonus games ----------------------------------------------------------------------------

.body $7307, $7319
.also $731B, $7321
.also $7323, $7359
; A paid screen's entry: music off, LCD off, then the palette hook 26:765A.
.entry func_0f_7307
    ld a, $FF
    ld [sA468], a
    call func_2aaa
.assert $730F
    call func_0348
.assert $7312
    ld a, $26
    ld hl, $765A
    jp func_191a
.org $731B
; Back from that hook: the tile block copied, the bonus game's variables cleared, state 4.
.entry func_0f_731b
    pop hl
    pop af
    call func_2bfb          ; the 0x1000-byte tile block to 0x8800
.assert $7320
    jr .variables
.org $7323
.variables:
    xor a
    ld [sA2B1], a
    ld [sA2B0], a
    ld [sA690], a
    ld [hFF81], a           ; three-byte forms for the HRAM variables throughout
    ld [sA69A], a
    ld [sA795], a
    ld [sA796], a
    ld [sA797], a
    ld [sA798], a
    ld [sA799], a
    ld [sA79A], a
    ld [sA79B], a
    ld [sA79C], a
    ld [sA7A7], a
    ld [sA7A8], a
    ld a, $04               ; the bank-18 machine starts with the figure rising
    ld [sA7A6], a
    call func_3e46
.assert $7359
    ret
.endbody

.unreached $731A, $731A
.unreached $7322, $7322

; The player's figure on a bonus game's screen, by its form.
.body $735A, $737E
.entry func_0f_735a
    ld a, $28
    ld [hFFC5], a
    ld a, $9C
    ld [hFFC4], a
    call func_0f_737f
.assert $7367
    add a, $10
    ld [hFFC6], a
    ld a, $00
    ld [hFFC7], a
    ld a, $00
    ld [hFFBB], a
    call func_3f30
.assert $7379
    ld a, $05
    ld [sA460], a
    ret
.endbody

; A = the metasprite number of the form sA216 (D = 0, E = the form, HL = its table entry).
.body $737F, $738A
.entry func_0f_737f
    ld d, $00
    ld a, [sA216]
    ld e, a
    ld hl, $738B
    add hl, de
    ld a, [hl]
    ret
.endbody

; The metasprite numbers of forms 0-3.
.data $738B, $738E

; HL = the price (BCD, H the hundreds): A = 0 when the three-digit counter paid it (and the save
; record is stored), A = 1 and sound 0x13 when it holds too few points.
.body $738F, $73B7
.entry func_0f_738f
    ld a, [sA262]           ; a trial first: does the subtraction borrow?
    sub l
    daa
    ld a, [sA263]
    sbc a, h
    daa
    jr c, .too_few
    ld a, [sA262]
    sub l
    daa
    ld [sA262], a
    ld a, [sA263]
    sbc a, h
    daa
    ld [sA263], a
    call func_2934
.assert $73AE
    xor a
    ret
.too_few:
    ld a, $13
    ld [sA460], a
    ld a, $01
    ret
.endbody

.unreached $73B8, $73B8

; The bonus games' sounds.
.body $7495, $749F
.entry func_0f_7495
    ld a, $15
    ld [sA468], a
    ld a, $05
    ld [sA460], a
    ret
.endbody

; One frame of a bonus game in bank 0x18; state 3 ends it with the screen of mode 8.
.body $74A0, $74B0
.entry func_0f_74a0
    ld a, $18
    ld hl, $4A81
    call func_3e00
.assert $74A8
    ld a, [sA7A6]
    cp $03
    call z, func_0f_5880
.assert $74B0
    ret
.endbody

; ---- the crane screen ---------------------------------------------------------------------------

.body $74B1, $74C3
.also $74C5, $759C
; The crane screen's entry: music off, LCD off, then the palette hook 26:7C91.
.entry func_0f_74b1
    ld a, $FF
    ld [sA468], a
    call func_2aaa
.assert $74B9
    call func_0348
.assert $74BC
    ld a, $26
    ld hl, $7C91
    jp func_191a
.org $74C5
; Back from that hook: the crane screen built (sub-mode 0x0D), its machine from state 0.
.entry func_0f_74c5
    pop hl
    pop af
    call func_2bfb
.assert $74CA
    call func_0f_6b9c
.assert $74CD
    xor a
    ld [sA2B1], a
    ld [sA2B0], a
    ld [sA690], a
    ld [hFF81], a
    ld [sA69A], a
    ld [sA795], a
    ld [sA796], a
    ld [sA797], a
    ld [sA798], a
    ld [sA799], a
    ld [sA79A], a
    ld [sA79B], a
    ld [sA79C], a
    ld [sA7A6], a
    ld [sA7A7], a
; The prize sequence by the low nibble of sA255, both as the position and as the start.
.assert $74FB
    ld a, [sA255]
    and $0F
    jr nz, .sequence_1
    ld hl, $4A1A
    jr .sequence
.sequence_1:
    cp $01
    jr nz, .sequence_2
    ld hl, $4A2F
    jr .sequence
.sequence_2:
    ld hl, $4A58
.sequence:
    ld a, l
    ld [sA7AE], a
    ld [sA7B5], a
    ld a, h
    ld [sA7AF], a
    ld [sA7B6], a
    call func_3e46
.assert $7524
    ld a, $11
    ld hl, $7800
    ld de, $9800
    ld bc, $0400
    call func_2bfb
.assert $7532
    ld a, $0D
    ld [sA68B], a
    ld de, $6734
    call func_0f_62a2
.assert $753D
    ld a, $F0
    ld [hFFC5], a
    ld a, $7C
    ld [hFFC4], a
    call func_0f_737f
.assert $754A
    ld [hFFC6], a
    ld a, $00
    ld [hFFC7], a
    ld a, $01
    ld [hFFBB], a
    call func_3f30
.assert $755A
    ld a, $05
    ld [sA460], a
; The five prize slots wait at the right end, 0x18 frames apart.
.assert $755F
    ld hl, sA7D5            ; X 0x90, then Y 0x60
    ld b, $05
    ld a, $90
.slot_x:
    ld [hl+], a
    dec b
    jr nz, .slot_x
    ld b, $05
    ld a, $60
.slot_y:
    ld [hl+], a
    dec b
    jr nz, .slot_y
    ld hl, sA7D0
    ld b, $05
    ld a, $03
.slot_state:
    ld [hl+], a
    dec b
    jr nz, .slot_state
    ld hl, sA7DF
    ld b, $05
    ld a, $02
.slot_delay:
    ld [hl+], a
    add a, $18
    dec b
    jr nz, .slot_delay
    xor a
    ld [sA7E9], a
    ld a, $C3
    ld [rLCDC], a
    ld a, $15
    ld [sA468], a
    xor a
    ld [sA24F], a
    ret
.endbody

.unreached $74C4, $74C4
.unreached $759D, $75A3

; ---- the ladder screen --------------------------------------------------------------------------

.body $75A4, $75B6
.also $75B8, $75BE
.also $75C0, $764B
; The ladder screen's entry: music off, LCD off, then the palette hook 26:78F0.
.entry func_0f_75a4
    ld a, $FF
    ld [sA468], a
    call func_2aaa
.assert $75AC
    call func_0348
.assert $75AF
    ld a, $26
    ld hl, $78F0
    jp func_191a
.org $75B8
; Back from that hook: the ladder screen built (sub-mode 0x0E), its machine from state 0.
.entry func_0f_75b8
    pop hl
    pop af
    call func_2bfb
.assert $75BD
    jr .variables
.org $75C0
.variables:
    xor a
    ld [sA2B1], a
    ld [sA2B0], a
    ld [sA690], a
    ld [hFF81], a
    ld [sA69A], a
    ld [sA795], a
    ld [sA796], a
    ld [sA797], a
    ld [sA798], a
    ld [sA799], a
    ld [sA79A], a
    ld [sA79B], a
    ld [sA79C], a
    ld [sA7A6], a
    ld [sA7A7], a
    ld [sA7B0], a
    ld [sA7B1], a
    ld [sA7B3], a
    ld [sA7A8], a
    call func_3e46
.assert $75FD
    ld a, $11
    ld hl, $7A40
    ld de, $9800
    ld bc, $0240
    call func_2bfb
.assert $760B
    ld a, $0E
    ld [sA68B], a
    ld de, $6761
    call func_0f_62a2
.assert $7616
    ld a, $F0
    ld [hFFC5], a
    ld a, $7C
    ld [hFFC4], a
    call func_0f_737f
.assert $7623
    ld [hFFC6], a
    ld a, $00
    ld [hFFC7], a
    ld a, $01
    ld [hFFBB], a
    call func_3f30
.assert $7633
    ld a, $05
    ld [sA460], a
    ld a, $39
    ld [sA280], a
    ld a, $C3
    ld [rLCDC], a
    ld a, $15
    ld [sA468], a
    xor a
    ld [sA24F], a
    ret
.endbody

.unreached $75B7, $75B7
.unreached $75BF, $75BF
.unreached $764C, $76FF
