; The player's sprite, once per in-level frame: the metasprite number from the player's state,
; the screen position through the camera, the per-level palette hook of bank 0x26 (which sets the
; screen Y and comes back to 0x54D8), then the player, its flashing overlay and the rising number
; or icon above it.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $01

.body $530D, $5578
; The player sprite: priority and figure from the player's state bytes, then the colour hook.
.entry func_01_530d
    ld a, $01               ; in front of the background
    ldh [hFFBB], a
    ld a, [sA221]
    cp $10
    jr c, .not_special
    xor a                   ; the special figure, behind the background
    ldh [hFFBB], a
    ld a, $10
    ldh [hFFC6], a
    ld a, [sA221]
    cp $30
    jp c, player_figure_set
    jp z, func_01_534c.run_right
    jp func_01_534c.run_left
.not_special:
    ld a, [sA268]
    and a
.assert $5331
    jr z, func_01_534c
    ldh a, [hFF97]          ; the animated figure, a new frame every 4 frames
    srl a
    srl a
    and $03
    ld e, a
    ld d, $00
    ld hl, $5348
    add hl, de
    ld a, [hl]
    ldh [hFFC6], a
    jp player_figure_set
.assert $5348
; Four metasprite numbers of the animated figure.
.data $5348, $534B
.org $534C
; The player's figure from its state bytes, without the pipe test or the priority.
.entry func_01_534c
    ld a, [sA22B]
    cp $01
    jp nz, .second_group
    ld a, [sA287]
    bit 1, a
    jr z, .first_not_counting
    ld a, [sA214]
    and a
    jr nz, .first_not_counting
    ld a, $12
    ldh [hFFC6], a
    ld a, [sA285]
    and a
    jp z, player_figure_set
    dec a
    ld [sA285], a
    ld a, $13
    ldh [hFFC6], a
    jp player_figure_set
.first_not_counting:
    ld a, [sA291]
    and a
    jr z, .first_still
    ld a, $0E
    ldh [hFFC6], a
    jp player_figure_set
.first_still:
    ld a, [sA214]
    and a
    jr nz, .first_moving
    ld a, [sA26B]
    and a
    jr nz, .first_moving
    ld a, $08
    ldh [hFFC6], a
    ld a, [sA215]
    and a
    jp nz, player_figure_set
    ld a, $0A
    ldh [hFFC6], a
    jp player_figure_set
.first_moving:
    ld a, [sA200]
    cp $80
    jr nc, .first_not_left
    ld a, $0D
    ldh [hFFC6], a
    ld a, $04
    ld [sA460], a
    jp player_figure_set
.first_not_left:
    jr nz, .run_right
    ld a, $00
    ldh [hFFC6], a
    jp player_figure_set
.run_right:
    ld a, [sA222]
    srl a
    srl a
    and $03
    add $01
    ldh [hFFC6], a
    jp player_figure_set
.second_group:
    ld a, [sA287]
    bit 1, a
    jr z, .second_not_counting
    ld a, [sA214]
    and a
    jr nz, .second_not_counting
    ld a, $14
    ldh [hFFC6], a
    ld a, [sA285]
    and a
    jp z, player_figure_set
    dec a
    ld [sA285], a
    ld a, $15
    ldh [hFFC6], a
    jp player_figure_set
.second_not_counting:
    ld a, [sA291]
    and a
    jr z, .second_still
    ld a, $0F
    ldh [hFFC6], a
    jp player_figure_set
.second_still:
    ld a, [sA214]
    and a
    jr nz, .second_moving
    ld a, [sA26B]
    and a
    jr nz, .second_moving
    ld a, $09
    ldh [hFFC6], a
    ld a, [sA215]
    and a
    jp nz, player_figure_set
    ld a, $0B
    ldh [hFFC6], a
    jp player_figure_set
.second_moving:
    ld a, [sA200]
    cp $81
    jr c, .second_not_right
    ld a, $0C
    ldh [hFFC6], a
    ld a, $04
    ld [sA460], a
    jp player_figure_set
.second_not_right:
    cp $80
    jr nz, .run_left
    ld a, $04
    ldh [hFFC6], a
    jp player_figure_set
.run_left:
    ld a, [sA222]
    srl a
    srl a
    and $03
    add $05
    ldh [hFFC6], a

; The figure set of the player's form on top of the figure number, then the screen X.
.assert $5447
player_figure_set:
    ld a, [sA217]
    and a
    jr z, .by_form
    ld a, [sA217]
    dec a
    ld [sA217], a
    bit 2, a                ; the flicker after a change of form
    jr z, .other_forms
    ldh a, [hFFC6]
    add $20
    ldh [hFFC6], a
    jr .screen_x
.by_form:
    ld a, [sA216]
    and a
    jr nz, .other_forms
    ldh a, [hFFC6]
    add $20
    ldh [hFFC6], a
    jr .screen_x
.other_forms:
    ld a, [sA216]
    cp $02
    jr nz, .form_3
    ldh a, [hFFC6]
    add $45
    ldh [hFFC6], a
    ld a, [sA24D]
    and a
    jr z, .screen_x
    bit 2, a
    jr z, .screen_x
    ldh a, [hFFC6]
    add $1A
    ldh [hFFC6], a
    jr .screen_x
.form_3:
    cp $03
    jr nz, .screen_x
    ldh a, [hFFC6]
    add $70
    ldh [hFFC6], a
    ld a, [sA25A]
    and a
    jr z, .screen_x
    ld a, [sA25A]
    dec a
    ld [sA25A], a
    ldh a, [hFFC6]
    add $20
    ldh [hFFC6], a
.screen_x:
    ldh a, [hFFCA]
    ld b, a
    ldh a, [hFFC2]
    sub b
    add $60
    ldh [hFFC5], a
    ld [sA23C], a
    cp $60
    jr c, .left_half
    ld a, $FF
    ld [sA232], a
    jp player_to_hook       ; the long form (lands 0x54C8)
.left_half:
    ld a, $FF
    ld [sA233], a

; The screen Y relative to the camera goes to the hook on the stack; the hook adds 0x62.
.assert $54C8
player_to_hook:
    ldh a, [hFFC8]
    ld b, a
    ldh a, [hFFC0]
    sub b
.assert $54CE
    push af
.assert $54CF
    ld a, $26
    ld hl, $6B00
.assert $54D4
    jp func_191a
.assert $54D7
; Nothing reaches the byte after the far jump.
.unreached $54D7, $54D7

; Back from the hook with hFFC4 set and hFFC7 = 0: palette cycling, the screen shake, the player,
; the flashing overlay and the rising attachment.
.org $54D8
.entry func_01_54d8
    ld a, [sA271]
    and a
    jr z, .shake
    ld a, [sA272]
    bit 2, a
    jr z, .shake
    ld a, $01
    ldh [hFFC7], a
.shake:
    ld a, [sA2B3]
    and a
    jr z, .player
    dec a
    ld [sA2B3], a
    and $03
    ld b, a
    ldh a, [hFFC4]
    sub b
    ldh [hFFC4], a
.player:
.assert $54FB
    call func_01_5297
.assert $54FE
    xor a
    ldh [hFFC7], a
    ldh [hFFBB], a
    ld a, [sA287]
    bit 2, a
    jr z, .attachment
    ld a, $01
    ldh [hFFBB], a
    ldh a, [hFF97]          ; 0xDC and 0xDD alternate every 16 frames
    and $10
    swap a
    add $DC
    ldh [hFFC6], a
.assert $5518
    call func_01_5297
.assert $551B
    xor a
    ldh [hFFBB], a
.attachment:
    ld a, [sA27A]
    and a
    ret z
    dec a
    ld [sA27A], a
    srl a                   ; it sinks towards 0x20 above the player as the count runs out
    ld b, a
    ldh a, [hFFC4]
    sub $20
    add b
    ldh [hFFC4], a
    ldh a, [hFFC5]
    sub $04
    ldh [hFFC5], a
    ld a, $01
    ldh [hFFBB], a
    ld a, [sA279]
    cp $05
    jr nc, .icon
    ldh [hFFC6], a
.assert $5544
    call func_01_5272
.assert $5547
    ret
.icon:
    ld a, $BE
    ldh [hFFC6], a
.assert $554C
    call func_01_5297
.assert $554F
    ret

; Figure 0x6B at the player's position, unless the player is out of sight below the screen.
.assert $5550
.entry func_01_5550
    ldh a, [hFFC8]
    ld b, a
    ldh a, [hFFC0]
    sub b
    add $62
    ldh [hFFC4], a
    ld [sA23B], a
    and $E0
    cp $E0
    ret z
    ldh a, [hFFCA]
    ld b, a
    ldh a, [hFFC2]
    sub b
    add $60
    ldh [hFFC5], a
    ld [sA23C], a
    ld a, $6B
    ldh [hFFC6], a
    xor a
    ldh [hFFC7], a
    jp player_to_hook
.assert $5579
.endbody
